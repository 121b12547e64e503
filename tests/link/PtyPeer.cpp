/*
 * Plays the scanner's end of a pseudo-terminal: the constructor opens and unlocks the master side
 * and keeps the path of the side the link opens. Write, Read and Close all take the same mutex, so
 * a Close from the monitor thread falls between, never inside, the test thread's reads and writes.
 */
#include "PtyPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <stdexcept>

namespace velmo::test {

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

PtyPeer::PtyPeer() : master_(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
  const int master = master_;
  char name[128];
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0)
    throw std::runtime_error("no pseudo-terminal");
  path_ = name;
}

PtyPeer::~PtyPeer() { Close(); }

void PtyPeer::Write(std::span<const std::uint8_t> bytes) {
  const std::lock_guard lock(io_);
  while (!bytes.empty()) {
    ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw std::runtime_error("pseudo-terminal write failed");
    // A short write only advances past what was taken; the loop retries until every byte is
    // written.
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
}

Bytes PtyPeer::Read(std::size_t count, std::chrono::milliseconds deadline) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + deadline;
  Bytes bytes;
  while (bytes.size() < count) {
    // The time left is recomputed each pass, so a reply arriving in pieces shares one deadline:
    // with 10 s and a first byte after 3 s, about 7 s remain.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    pollfd fd{master_, POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !(fd.revents & POLLIN)) break;  // deadline passed, or the link's side is closed
    std::uint8_t buffer[512];
    const std::lock_guard lock(io_);
    // The read is capped at the bytes still wanted, so anything beyond `count` stays queued for
    // the next Read.
    ssize_t got = read(master_, buffer, std::min(sizeof buffer, count - bytes.size()));
    if (got > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  }
  return bytes;
}

void PtyPeer::Close() {
  const std::lock_guard lock(io_);
  // The swap to -1 lets only the first Close, whether explicit or from the destructor, close the
  // descriptor.
  const int master = master_.exchange(-1);
  if (master >= 0) close(master);
}

termios PtyPeer::LineSettings() const {
  termios settings{};
  if (tcgetattr(master_, &settings) != 0) throw std::runtime_error("tcgetattr on the pseudo-terminal failed");
  return settings;
}

}  // namespace velmo::test
