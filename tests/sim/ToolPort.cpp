/*
 * Opens a pseudo-terminal as a serial port and moves bytes over it with deadlines. The constructor
 * opens non-blocking, takes an exclusive lock, sets raw 8N1 at the chosen rate and flushes both
 * queues. Write loops over partial non-blocking writes. Read and HungUp poll against a fixed end
 * time, so the deadline bounds the whole call, not each wait. Close drops exclusive mode and the
 * descriptor, and the destructor calls it.
 */
#include "ToolPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace velmo::test {
namespace {

using Clock = std::chrono::steady_clock;

// The message includes strerror(errno), so Fail must be called right after the failing call,
// before anything else changes errno.
[[noreturn]] void Fail(const std::string& step) { throw std::runtime_error(step + ": " + std::strerror(errno)); }

// Only 19200 and 115200 are mapped. Any other rate throws instead of opening the port at the wrong
// speed.
speed_t Speed(int baud) {
  switch (baud) {
    case 19200: return B19200;
    case 115200: return B115200;
    default: throw std::invalid_argument("no such line setting in the tool");
  }
}

// Rounds up, so 0.3 ms left waits 1 ms instead of a 0 that makes poll return at once. A time
// already past gives 0.
int MillisLeft(Clock::time_point end) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

ToolPort::ToolPort(const std::string& path, int baud) {
  fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) Fail("open " + path);
  // The non-blocking flock fails when another descriptor already holds the lock.
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) Fail("flock");
  // TIOCEXCL refuses further opens of the terminal until Close issues TIOCNXCL.
  ioctl(fd_, TIOCEXCL);
  termios settings{};
  if (tcgetattr(fd_, &settings) != 0) Fail("tcgetattr");
  cfmakeraw(&settings);
  // Clears parity, two stop bits and hardware flow control; CLOCAL makes the port ignore modem
  // control lines.
  settings.c_cflag &= ~static_cast<tcflag_t>(PARENB | CSTOPB | CRTSCTS);
  settings.c_cflag |= CS8 | CLOCAL | CREAD;
  cfsetispeed(&settings, Speed(baud));
  cfsetospeed(&settings, Speed(baud));
  if (tcsetattr(fd_, TCSANOW, &settings) != 0) Fail("tcsetattr");
  // Drops any bytes queued before the port was set up, so the first Read sees only replies.
  tcflush(fd_, TCIOFLUSH);
}

void ToolPort::Write(const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd fd{fd_, POLLOUT, 0};
      poll(&fd, 1, 1000);
    } else if (!(n < 0 && errno == EINTR)) {
      Fail("write");
    }
  }
}

std::vector<std::uint8_t> ToolPort::Read(std::size_t count, std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  std::vector<std::uint8_t> bytes;
  while (bytes.size() < count) {
    pollfd fd{fd_, POLLIN, 0};
    // A timeout or poll error ends the read, and whatever has arrived is returned.
    if (poll(&fd, 1, MillisLeft(end)) <= 0) break;
    std::uint8_t chunk[512];
    // Never reads past `count`, so later bytes stay queued for the next Read.
    const ssize_t n = read(fd_, chunk, std::min(sizeof chunk, count - bytes.size()));
    if (n > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;  // hung up
  }
  return bytes;
}

bool ToolPort::HungUp(std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  for (;;) {
    pollfd fd{fd_, POLLIN, 0};
    // No event before the deadline means the other end is still there.
    if (poll(&fd, 1, MillisLeft(end)) <= 0) return false;
    if ((fd.revents & (POLLHUP | POLLERR)) != 0) return true;
    std::uint8_t discard[64];
    // Pending data is read and thrown away while waiting for the hang-up.
    const ssize_t n = read(fd_, discard, sizeof discard);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
  }
}

void ToolPort::Close() {
  // A second call does nothing, because fd_ is already -1.
  if (fd_ < 0) return;
  ioctl(fd_, TIOCNXCL);
  close(fd_);
  fd_ = -1;
}

}  // namespace velmo::test
