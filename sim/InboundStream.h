#pragma once
// The bytes the unit hears, cut into handshake words and request frames. The
// line carries no markers: a frame is as long as its length field says, and a
// handshake word is recognised by its letters.
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "LineRate.h"
#include "SimClock.h"

namespace velmo {

struct InboundItem {
  enum class Kind { Handshake, Frame };
  Kind kind = Kind::Frame;
  std::vector<std::uint8_t> bytes;
  SimTime at;  // when its last byte arrived
};

class InboundStream {
 public:
  InboundStream(LineRate rate, SimDuration frameTimeout) : rate_(rate), frameTimeout_(frameTimeout) {}

  // Bytes read at `now`. On a line with a rate they arrive one after another,
  // no sooner than the bytes before them; a part frame left waiting longer
  // than the frame timeout is dropped first.
  void Feed(std::span<const std::uint8_t> bytes, SimTime now);
  // The next complete item. Bytes that arrived before `ignoreBefore` are
  // dropped; while `awaitingHandshake` everything but the handshake word is.
  std::optional<InboundItem> Next(bool awaitingHandshake, SimTime ignoreBefore);

 private:
  struct Byte {
    std::uint8_t value;
    SimTime at;
  };

  std::optional<InboundItem> Take(InboundItem::Kind kind, std::size_t length);
  // How many leading pending bytes agree with the handshake word, at most its length.
  std::size_t HandshakeBytesMatched() const;

  LineRate rate_;
  SimDuration frameTimeout_;
  std::deque<Byte> pending_;
  SimTime lineFree_{};  // when the last byte fed has finished arriving
};

}  // namespace velmo
