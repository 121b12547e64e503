/*
 * Feed stamps each incoming byte with the time it finishes arriving at the line rate and queues it
 * in pending_. Next then cuts complete items from the front of that queue through Take, dropping
 * bytes that fit no item.
 */
#include "InboundStream.h"

#include <algorithm>

#include "Protocol.h"

namespace velmo {
namespace {

// sizeof counts the handshake text's terminating zero, so one is taken off.
constexpr std::size_t kWordLength = sizeof(kHandshakeWord) - 1;
constexpr std::size_t kMinFrame = 3;  // length field and command code

}  // namespace

void InboundStream::Feed(std::span<const std::uint8_t> bytes, SimTime now) {
  if (bytes.empty()) return;
  // New bytes cannot start arriving before the previous ones have finished. At 9600 bit/s, three
  // bytes fed at time 0 arrive at 1,041,666 ns, 2,083,333 ns and 3,125,000 ns.
  const SimTime start = std::max(now, lineFree_);
  const SimTime firstArrival = start + rate_.Transfer(1);
  // The gap runs from the last pending byte to the first new byte's arrival.
  if (!pending_.empty() && firstArrival - pending_.back().at > frameTimeout_) pending_.clear();
  for (std::size_t i = 0; i < bytes.size(); ++i) pending_.push_back({bytes[i], start + rate_.Transfer(i + 1)});
  lineFree_ = pending_.back().at;
}

// Expects 1 ≤ length ≤ pending_.size(). The item's time is that of its last byte.
std::optional<InboundItem> InboundStream::Take(InboundItem::Kind kind, std::size_t length) {
  InboundItem item;
  item.kind = kind;
  item.at = pending_[length - 1].at;
  for (std::size_t i = 0; i < length; ++i) item.bytes.push_back(pending_[i].value);
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(length));
  return item;
}

std::size_t InboundStream::HandshakeBytesMatched() const {
  std::size_t matched = 0;
  while (matched < std::min(pending_.size(), kWordLength) &&
         pending_[matched].value == static_cast<std::uint8_t>(kHandshakeWord[matched])) {
    ++matched;
  }
  return matched;
}

std::optional<InboundItem> InboundStream::Next(bool awaitingHandshake, SimTime ignoreBefore) {
  while (!pending_.empty() && pending_.front().at < ignoreBefore) pending_.pop_front();
  while (!pending_.empty()) {
    const std::size_t matched = HandshakeBytesMatched();
    if (matched == kWordLength) return Take(InboundItem::Kind::Handshake, kWordLength);
    // Every pending byte agrees with the start of the word.
    if (matched == pending_.size()) return std::nullopt;  // may yet become the word
    if (!awaitingHandshake) {
      if (pending_.size() < 2) return std::nullopt;
      // A big-endian length that counts the whole frame, its own two bytes included: 00 05 means
      // five bytes.
      const std::size_t length = static_cast<std::size_t>(pending_[0].value) << 8 | pending_[1].value;
      // A length no frame can have is line noise, never the start of a frame.
      if (length >= kMinFrame && length <= kMaxFrame) {
        if (pending_.size() < length) return std::nullopt;
        return Take(InboundItem::Kind::Frame, length);
      }
    }
    // One unusable byte is dropped and the search starts again at the next.
    pending_.pop_front();
  }
  return std::nullopt;
}

}  // namespace velmo
