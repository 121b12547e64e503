/*
 * Opens a pseudo-terminal pair and holds both descriptors: the master, which the server uses, and
 * one descriptor of the other end. Open makes the master close-on-exec and non-blocking, unlocks
 * it, opens the other end by name and puts it in raw 8-bit mode, and each failing step throws
 * SimError. Moves hand over the descriptors and leave -1 behind, so Close and the destructor act
 * only on descriptors this object still owns.
 */
#include "PseudoTerminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "SimError.h"

namespace velmo {
namespace {

// This reads errno for its message, so it must be called straight after the call that failed.
[[noreturn]] void Fail(const char* step) {
  throw SimError(std::string("pseudo-terminal: ") + step + " failed: " + std::strerror(errno));
}

// Raw 8N1 until the tool sets its own line: no echo, no line editing, no translation.
void MakeRaw(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) Fail("tcgetattr()");
  settings.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
  settings.c_cflag |= CS8 | CREAD | CLOCAL;
  // With VMIN 1 and VTIME 0, a read on this end returns as soon as one byte is there, with no
  // timer.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &settings) != 0) Fail("tcsetattr()");
}

}  // namespace

PseudoTerminal PseudoTerminal::Open() {
  PseudoTerminal pty;
  pty.master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (pty.master_ < 0) Fail("posix_openpt()");
  if (fcntl(pty.master_, F_SETFD, FD_CLOEXEC) != 0) Fail("fcntl(FD_CLOEXEC)");
  const int flags = fcntl(pty.master_, F_GETFL);
  // The master is made non-blocking so that the server's read and write loops end on EAGAIN
  // instead of waiting.
  if (flags < 0 || fcntl(pty.master_, F_SETFL, flags | O_NONBLOCK) != 0) Fail("fcntl(O_NONBLOCK)");
  if (grantpt(pty.master_) != 0) Fail("grantpt()");
  if (unlockpt(pty.master_) != 0) Fail("unlockpt()");
  char name[256];
  if (ptsname_r(pty.master_, name, sizeof name) != 0) Fail("ptsname_r()");
  pty.devicePath_ = name;
  pty.slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.slave_ < 0) Fail("opening the other end");
  MakeRaw(pty.slave_);
  return pty;
}

PseudoTerminal::PseudoTerminal(PseudoTerminal&& other) noexcept
    : master_(std::exchange(other.master_, -1)),
      slave_(std::exchange(other.slave_, -1)),
      devicePath_(std::move(other.devicePath_)) {}

PseudoTerminal& PseudoTerminal::operator=(PseudoTerminal&& other) noexcept {
  if (this != &other) {
    // The descriptors this object holds are closed before it takes the other's, so none leak.
    Close();
    master_ = std::exchange(other.master_, -1);
    slave_ = std::exchange(other.slave_, -1);
    devicePath_ = std::move(other.devicePath_);
  }
  return *this;
}

void PseudoTerminal::ClearExclusiveUse() const {
  if (slave_ >= 0) ioctl(slave_, TIOCNXCL);
}

std::size_t PseudoTerminal::UnreadByTool() const {
  int queued = 0;
  // A failed ioctl or a negative count reads as 0 bytes unread.
  if (slave_ < 0 || ioctl(slave_, FIONREAD, &queued) != 0 || queued < 0) return 0;
  return static_cast<std::size_t>(queued);
}

void PseudoTerminal::Close() {
  // exchange sets the member to -1 before the close, so a second Close or the destructor does
  // nothing more.
  if (slave_ >= 0) close(std::exchange(slave_, -1));
  if (master_ >= 0) close(std::exchange(master_, -1));
}

}  // namespace velmo
