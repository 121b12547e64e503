/*
 * Builds every frame the tool sends. Each is a two-byte big-endian length, a command byte and its
 * parameters, and it carries the reply length that completes it. The handshake is a raw word with
 * no header. A write block is always a full-size frame whose unused data bytes are 0xFF.
 */
#include "Frame.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace velmo {

bool Frame::operator==(const Frame& other) const {
  // Bytes past the length are not compared, so frames that send the same bytes are equal.
  return length == other.length && replyLength == other.replyLength &&
         std::equal(bytes.begin(), bytes.begin() + length, other.bytes.begin());
}

namespace frames {
namespace {

// The length field counts the whole frame, its own two bytes and the command included.
Frame Request(Command command, std::initializer_list<std::uint8_t> parameters, std::size_t replyLength = kShortReply) {
  Frame frame;
  // For SetAddress the four parameters give 3 + 4 = 7, which is sent as 00 07.
  frame.length = 3 + parameters.size();
  frame.bytes[0] = static_cast<std::uint8_t>(frame.length >> 8);
  frame.bytes[1] = static_cast<std::uint8_t>(frame.length);
  frame.bytes[2] = static_cast<std::uint8_t>(command);
  std::ranges::copy(parameters, frame.bytes.begin() + 3);
  frame.replyLength = replyLength;
  return frame;
}

}  // namespace

Frame Handshake() {
  Frame frame;
  // sizeof counts the terminating zero of the word, and that zero is not sent.
  frame.length = sizeof(kHandshakeWord) - 1;
  std::memcpy(frame.bytes.data(), kHandshakeWord, frame.length);
  frame.replyLength = kHandshakeReply;
  return frame;
}

Frame SelectTarget(std::uint8_t target) { return Request(Command::SelectTarget, {target}); }

Frame SetAddress(std::uint32_t address) {
  return Request(Command::SetAddress,
                 {static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
                  static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)});
}

Frame WriteBlock(std::span<const std::uint8_t> data) {
  Frame frame = Request(Command::WriteBlock, {});
  // Request set the length for no parameters; a write block always sends a full frame, so the
  // length field is replaced.
  frame.length = kMaxFrame;
  frame.bytes[0] = static_cast<std::uint8_t>(kMaxFrame >> 8);
  frame.bytes[1] = static_cast<std::uint8_t>(kMaxFrame);
  const std::size_t n = std::min(data.size(), kBlockSize);
  std::copy_n(data.begin(), n, frame.bytes.begin() + 3);
  // With 100 data bytes, the remaining 156 data positions become 0xFF. Data beyond kBlockSize is
  // never copied.
  std::fill(frame.bytes.begin() + 3 + n, frame.bytes.end(), 0xFF);
  return frame;
}

Frame EndWrite() { return Request(Command::EndWrite, {}); }
Frame ReadBlock() { return Request(Command::ReadBlock, {}, kDataReply); }
Frame EndVerify() { return Request(Command::EndVerify, {}); }
// Control frames await no answer of their own; the reply length stays that of a short reply.
Frame EraseChip() { return Request(Command::Control, {kEraseChip[0], kEraseChip[1]}); }
Frame SwitchCommand() { return Request(Command::Control, {kSwitchCommand[0], kSwitchCommand[1]}); }

}  // namespace frames
}  // namespace velmo
