// The port on POSIX systems: a terminal device in raw mode, polled together
// with a self-pipe that wakes the waiting thread.
#include "PortDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/serial.h>
#endif

#include <array>
#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>

#include "DebugLog.h"
#include "OpenFailure.h"

namespace velmo {
namespace {

struct Rate {
  int baud;
  speed_t speed;
};
// The update modes use 19200 and 115200; the neighbours serve other units on the bench.
constexpr std::array kRates{Rate{9600, B9600}, Rate{19200, B19200}, Rate{38400, B38400}, Rate{57600, B57600},
                            Rate{115200, B115200}};

std::optional<speed_t> SpeedOf(int baud) {
  for (const Rate& rate : kRates)
    if (rate.baud == baud) return rate.speed;
  return std::nullopt;
}

// Errors that mean the device itself is gone (an unplugged adapter, a closed pseudo-terminal).
bool IsHangUp(int error) { return error == EIO || error == ENXIO || error == ENODEV; }

IoResult Outcome(ssize_t result) {
  IoResult io;
  if (result > 0) {
    io.count = static_cast<std::size_t>(result);
  } else if (result == 0) {
    io.hangUp = true;
  } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
    io.wouldBlock = true;
  } else {
    io.error = errno;
    io.hangUp = IsHangUp(errno);
  }
  return io;
}

// Without low-latency mode a USB adapter's driver holds input back for up to
// 16 ms, which adds up over thousands of short replies. Drivers without it
// (a pseudo-terminal, some adapters) refuse the request; the port works the same.
void AskLowLatency(int fd) {
#ifdef __linux__
  serial_struct serial{};
  if (ioctl(fd, TIOCGSERIAL, &serial) != 0 || (serial.flags & ASYNC_LOW_LATENCY)) return;
  serial.flags |= ASYNC_LOW_LATENCY;
  ioctl(fd, TIOCSSERIAL, &serial);
#else
  (void)fd;
#endif
}

// Raw 8N1 without flow control at `speed`; an empty text on success, else why not.
std::string Configure(int fd, speed_t speed, int baud) {
  termios line{};
  if (tcgetattr(fd, &line) != 0) return ConfigurationText("tcgetattr", errno);
  cfmakeraw(&line);
  line.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  line.c_cflag |= CS8 | CLOCAL | CREAD;
  line.c_iflag &= ~(IXON | IXOFF | IXANY);
  line.c_cc[VMIN] = 1;
  line.c_cc[VTIME] = 0;
  if (cfsetispeed(&line, speed) != 0 || cfsetospeed(&line, speed) != 0) return UnsupportedRateText(baud);
  if (tcsetattr(fd, TCSANOW, &line) != 0) return ConfigurationText("tcsetattr", errno);
  // tcsetattr succeeds when any part applied: a driver that cannot do the rate keeps its old one.
  termios applied{};
  if (tcgetattr(fd, &applied) != 0) return ConfigurationText("tcgetattr", errno);
  if (cfgetospeed(&applied) != speed) return UnsupportedRateText(baud);
  return {};
}

}  // namespace

struct PortDevice::Native {
  int port = -1;
  int wakeRead = -1;
  int wakeWrite = -1;
};

PortDevice::PortDevice() : native_(std::make_unique<Native>()) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
  native_->wakeRead = fds[0];
  native_->wakeWrite = fds[1];
}

PortDevice::~PortDevice() {
  Close();
  close(native_->wakeRead);
  close(native_->wakeWrite);
}

OpenResult PortDevice::Open(const std::string& path, int baud) {
  Close();
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {false, DescribeOpenFailure(errno, path)};
  auto fail = [fd](std::string reason) {
    close(fd);
    return OpenResult{false, std::move(reason)};
  };
  // TIOCEXCL keeps ordinary users out; the lock also keeps out root and
  // this process's own other sessions, which TIOCEXCL lets through.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno == EWOULDBLOCK ? EBUSY : errno;
    // Closed before the holders are looked up, so that this process is not one of them.
    OpenResult refused = fail({});
    refused.reason = DescribeOpenFailure(error, path);
    return refused;
  }
  if (!isatty(fd)) return fail(NotSerialText(path));
  ioctl(fd, TIOCEXCL);
  std::optional<speed_t> speed = SpeedOf(baud);
  if (!speed) return fail(UnsupportedRateText(baud));
  if (std::string reason = Configure(fd, *speed, baud); !reason.empty()) return fail(std::move(reason));
  AskLowLatency(fd);
  tcflush(fd, TCIOFLUSH);
  native_->port = fd;
  DebugLog("Initialisation for communicationport %s completed.\nUse Startmonitor to communicate.\n", path.c_str());
  return {true, {}};
}

void PortDevice::Close() {
  if (native_->port < 0) return;
  ioctl(native_->port, TIOCNXCL);
  close(native_->port);  // also drops the lock
  native_->port = -1;
}

bool PortDevice::IsOpen() const { return native_->port >= 0; }

WaitResult PortDevice::Wait(WaitFor watch, int timeoutMs) {
  pollfd fds[2] = {{native_->wakeRead, POLLIN, 0}, {native_->port, 0, 0}};
  nfds_t count = 1;
  if ((watch.input || watch.output) && native_->port >= 0) {
    fds[1].events = static_cast<short>((watch.input ? POLLIN : 0) | (watch.output ? POLLOUT : 0));
    count = 2;
  }
  WaitResult result;
  if (poll(fds, count, timeoutMs) < 0) {
    if (errno != EINTR) result.error = errno;
    return result;
  }
  result.wake = fds[0].revents & POLLIN;
  result.input = fds[1].revents & POLLIN;
  result.output = fds[1].revents & POLLOUT;
  result.hangUp = fds[1].revents & (POLLHUP | POLLERR | POLLNVAL);
  return result;
}

void PortDevice::Wake() {
  const char byte = 1;
  // A full pipe already holds a wake-up: nothing is lost when this write fails.
  [[maybe_unused]] ssize_t written = write(native_->wakeWrite, &byte, 1);
}

void PortDevice::ClearWake() {
  char bytes[64];
  while (read(native_->wakeRead, bytes, sizeof bytes) > 0) {
  }
}

IoResult PortDevice::QueuedInput() {
  int queued = 0;
  if (ioctl(native_->port, FIONREAD, &queued) != 0) return Outcome(-1);
  return IoResult{static_cast<std::size_t>(queued > 0 ? queued : 0)};
}

IoResult PortDevice::Read(std::span<std::uint8_t> out) { return Outcome(read(native_->port, out.data(), out.size())); }

IoResult PortDevice::Write(std::span<const std::uint8_t> data) {
  return Outcome(write(native_->port, data.data(), data.size()));
}

// Input only: write() returns once the kernel holds the bytes, not once they
// are on the line, so discarding output would cut off the frame sent last. The
// switch and erase commands await no answer and are followed at once by a new
// monitor and a handshake, whose purges would otherwise swallow them.
bool PortDevice::Purge() { return tcflush(native_->port, TCIFLUSH) == 0; }

}  // namespace velmo
