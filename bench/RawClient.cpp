/*
 * Replays a fixed script of frames over a raw serial port with blocking I/O: StepsFrom turns the
 * frames a simulator heard into steps, each with the reply length it expects, and RunRawClient
 * writes each frame, waits for exactly that many reply bytes and times the block frames. RawPort
 * owns the descriptor and closes it when destroyed; its Open, Write and Read return an empty
 * string on success and an error text otherwise, and any error ends the run.
 */
#include "RawClient.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Protocol.h"

namespace velmo::bench {
namespace {

constexpr int kReplyTimeoutMs = 10'000;

// The reply length is chosen by the command byte at index 2; a handshake gets kHandshakeReply, and
// a frame shorter than 3 bytes expects no reply.
std::size_t ReplyLength(const ReceivedFrame& frame) {
  if (frame.handshake) return kHandshakeReply;
  if (frame.bytes.size() < 3) return 0;
  switch (static_cast<Command>(frame.bytes[2])) {
    case Command::ReadBlock: return kDataReply;
    case Command::Control: return 0;  // the unit restarts without a word
    default: return kShortReply;
  }
}

std::string SystemError(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

class RawPort {
 public:
  ~RawPort() {
    if (fd_ >= 0) close(fd_);
  }
  std::string Open(const std::string& path, int baud) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return SystemError("open");
    termios line{};
    if (tcgetattr(fd_, &line) != 0) return SystemError("tcgetattr");
    cfmakeraw(&line);
    line.c_cflag |= CLOCAL | CREAD;
    // A read waits for at least one byte with no inter-byte timer; poll in Read is what limits the
    // wait.
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
    // Any rate other than kNormalBaud opens the port at 115200.
    const speed_t speed = baud == kNormalBaud ? B19200 : B115200;
    cfsetispeed(&line, speed);
    cfsetospeed(&line, speed);
    if (tcsetattr(fd_, TCSANOW, &line) != 0) return SystemError("tcsetattr");
    // Discards bytes left on the line before the script starts.
    tcflush(fd_, TCIOFLUSH);
    return {};
  }
  std::string Write(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t written = write(fd_, bytes.data() + done, bytes.size() - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return SystemError("write");
      done += static_cast<std::size_t>(written);
    }
    return {};
  }
  // The reply's content is thrown away and only its count matters; each read is capped at the
  // bytes still missing, so it never takes bytes of the next reply.
  std::string Read(std::size_t count) {
    std::uint8_t buffer[2 * kMaxFrame];
    std::size_t done = 0;
    while (done < count) {
      pollfd ready{fd_, POLLIN, 0};
      const int polled = poll(&ready, 1, kReplyTimeoutMs);
      if (polled < 0 && errno == EINTR) continue;
      // The 10 s wait starts again for each chunk, not once for the whole reply.
      if (polled == 0) return "no reply within " + std::to_string(kReplyTimeoutMs) + " ms";
      if (polled < 0) return SystemError("poll");
      const ssize_t got = read(fd_, buffer, std::min(sizeof buffer, count - done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return SystemError("read");
      done += static_cast<std::size_t>(got);
    }
    return {};
  }

 private:
  int fd_ = -1;
};

}  // namespace

std::vector<ExchangeStep> StepsFrom(const std::vector<ReceivedFrame>& received) {
  // With no handshake in the list, `last` stays at end and no steps are returned.
  auto last = received.end();
  for (auto it = received.begin(); it != received.end(); ++it)
    if (it->handshake) last = it;
  std::vector<ExchangeStep> steps;
  for (auto it = last; it != received.end(); ++it) {
    const bool block = !it->handshake && it->bytes.size() >= 3 &&
                       (it->bytes[2] == static_cast<std::uint8_t>(Command::WriteBlock) ||
                        it->bytes[2] == static_cast<std::uint8_t>(Command::ReadBlock));
    steps.push_back({it->bytes, ReplyLength(*it), block});
  }
  return steps;
}

RawRunResult RunRawClient(const std::string& path, int baud, const std::vector<ExchangeStep>& steps) {
  RawRunResult result;
  RawPort port;
  if ((result.error = port.Open(path, baud)).empty()) {
    bool afterBlock = false;  // the step before was a block frame, sent at previousBlockSent
    Clock::time_point previousBlockSent{};
    const Clock::time_point start = Clock::now();
    for (const ExchangeStep& step : steps) {
      if (!(result.error = port.Write(step.frame)).empty()) break;
      // Taken after the write returns, so the round trip is the wait for the reply and a cycle
      // runs from one send to the next.
      const Clock::time_point sent = Clock::now();
      if (!(result.error = port.Read(step.replyLength)).empty()) break;
      // A non-block step resets afterBlock, so cycles are measured only between adjacent block
      // frames, as BlocksOf does for the tool.
      if (!step.block) {
        afterBlock = false;
        continue;
      }
      result.blockRoundTrips.push_back(Seconds(Clock::now() - sent));
      if (afterBlock) result.blockCycles.push_back(Seconds(sent - previousBlockSent));
      afterBlock = true;
      previousBlockSent = sent;
    }
    // Set whenever the port opened, even when a step failed part way.
    result.elapsed = Clock::now() - start;
  }
  return result;
}

}  // namespace velmo::bench
