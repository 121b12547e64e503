#pragma once
// The tool's end of the pseudo-terminal, opened the way the tool opens a
// serial port: exclusive, raw 8N1 at a chosen bit rate.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace velmo::test {

class ToolPort {
 public:
  ToolPort(const std::string& path, int baud);
  ~ToolPort() { Close(); }
  ToolPort(const ToolPort&) = delete;
  ToolPort& operator=(const ToolPort&) = delete;

  void Write(const std::vector<std::uint8_t>& bytes);
  // Up to `count` bytes, fewer only when the deadline passes first or the line hangs up.
  std::vector<std::uint8_t> Read(std::size_t count, std::chrono::milliseconds deadline = std::chrono::seconds(10));
  std::vector<std::uint8_t> Exchange(const std::vector<std::uint8_t>& bytes, std::size_t replyLength) {
    Write(bytes);
    return Read(replyLength);
  }
  // True once the other end has gone, waiting up to the deadline.
  bool HungUp(std::chrono::milliseconds deadline = std::chrono::seconds(10));
  void Close();

 private:
  int fd_ = -1;
};

}  // namespace velmo::test
