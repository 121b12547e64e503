#pragma once
// One transmission of the tool: the bytes to send and the length of the reply
// that completes it. Builders for every frame the tool sends.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "Protocol.h"

namespace velmo {

struct Frame {
  std::array<std::uint8_t, kMaxFrame> bytes{};
  std::size_t length = 0;       // bytes to send
  std::size_t replyLength = 0;  // a reply is handled only when exactly this many bytes are queued

  std::span<const std::uint8_t> View() const { return {bytes.data(), length}; }
  bool operator==(const Frame& other) const;
};

namespace frames {

Frame Handshake();                        // "ZADUDUD", answered by "OK"
Frame SelectTarget(std::uint8_t target);  // 00 04 01 t
Frame SetAddress(std::uint32_t address);  // 00 07 02 a3 a2 a1 a0
// 01 03 03 + data; fewer than 256 data bytes are filled up with 0xFF.
Frame WriteBlock(std::span<const std::uint8_t> data);
Frame EndWrite();       // 00 03 04
Frame ReadBlock();      // 00 03 05, answered with 259 bytes
Frame EndVerify();      // 00 03 06
Frame EraseChip();      // 00 05 09 08 00: erase the selected target
Frame SwitchCommand();  // 00 05 09 02 80: ends the switch sequence

}  // namespace frames
}  // namespace velmo
