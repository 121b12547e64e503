#pragma once
// The far end of a pseudo-terminal, played by the test: it reads what the
// link sends and writes the scanner's replies, in whatever pieces it likes.
#include <termios.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::test {

using Bytes = std::vector<std::uint8_t>;
Bytes ToBytes(std::string_view text);

class PtyPeer {
 public:
  PtyPeer();
  ~PtyPeer();
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  // The device path the link opens.
  const std::string& Path() const { return path_; }
  void Write(std::span<const std::uint8_t> bytes);
  void Write(std::string_view text) { Write(ToBytes(text)); }
  // Up to `count` bytes, fewer only when the deadline passes first.
  Bytes Read(std::size_t count, std::chrono::milliseconds deadline = std::chrono::seconds(10));
  // Hangs the line up: the link's side sees the device go away. Safe from the
  // monitor thread (a test's trace hook) while the test thread waits.
  void Close();
  // The line settings of the link's side, which the two ends share.
  termios LineSettings() const;

 private:
  std::atomic<int> master_{-1};
  // Orders the test thread's reads and writes with a Close from the monitor's
  // trace hook: the kernel's ordering through the line is invisible to
  // ThreadSanitizer, which would see a read racing the close.
  std::mutex io_;
  std::string path_;
};

}  // namespace velmo::test
