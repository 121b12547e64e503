#pragma once
// A scanner model driven by hand: bytes in at a simulated time, everything it
// puts on the line out, and the clock moved on past what it sent.
#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "BlockCodec.h"
#include "Frame.h"
#include "ScannerModel.h"

namespace velmo::test {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

inline Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
inline Bytes ToBytes(const Frame& frame) { return Bytes(frame.View().begin(), frame.View().end()); }
inline Bytes Accepted() { return {0x00, 0x03, kAccepted}; }
inline Bytes Refused(std::uint8_t status = kRefusedStatus) { return {0x00, 0x03, status}; }

inline Block Pattern(std::uint8_t seed) {
  Block block;
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(seed + i * 7);
  return block;
}

inline Bytes PatternBytes(std::uint8_t seed) {
  const Block block = Pattern(seed);
  return Bytes(block.begin(), block.end());
}

class ModelRig {
 public:
  explicit ModelRig(ScannerOptions options = {}) : model(std::move(options)) {}

  // Sends bytes at the current time; returns every byte the unit sends in
  // answer and moves the clock to when the last of them left.
  Bytes Send(const Bytes& bytes) {
    model.Receive(bytes, now);
    return Collect();
  }
  Bytes Send(const Frame& frame) { return Send(ToBytes(frame)); }
  Bytes Collect() {
    Bytes out;
    lastEvents.clear();
    while (const auto next = model.NextEventTime()) {
      for (LineEvent& event : model.TakeDue(*next)) {
        out.insert(out.end(), event.bytes.begin(), event.bytes.end());
        lastEvents.push_back(std::move(event));
      }
      now = std::max(now, *next);
    }
    return out;
  }
  void Wait(SimDuration duration) { now += duration; }
  // Handshake answered and the target selected.
  void Connect(std::uint8_t target = 1) {
    Send(ToBytes(kHandshakeWord));
    Send(frames::SelectTarget(target));
  }
  Bytes Read(std::uint32_t address) {
    Send(frames::SetAddress(address));
    const Bytes reply = Send(frames::ReadBlock());
    return reply.size() == kDataReply ? Bytes(reply.begin() + kShortReply, reply.end()) : Bytes{};
  }

  ScannerModel model;
  SimTime now = SimTime{} + std::chrono::hours(1);
  std::vector<LineEvent> lastEvents;
};

}  // namespace velmo::test
