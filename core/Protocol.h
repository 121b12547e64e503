#pragma once
// Wire constants of the scanner's serial protocol, named once.
#include <cstddef>
#include <cstdint>

namespace velmo {

constexpr std::size_t kBlockSize = 256;       // data bytes of one write or read block
constexpr std::size_t kMaxFrame = 259;        // WriteBlock: 3 header bytes + a block
constexpr std::size_t kShortReply = 3;        // two unexamined bytes and the status
constexpr std::size_t kDataReply = 259;       // short reply followed by a block
constexpr std::size_t kHandshakeReply = 2;    // "OK"
constexpr std::size_t kStatusOffset = 2;      // status byte inside every reply
constexpr std::uint8_t kAccepted = 7;         // status byte of an accepted request
constexpr char kHandshakeWord[] = "ZADUDUD";  // offered until the scanner answers
constexpr char kHandshakeAnswer[] = "OK";

enum class Command : std::uint8_t {
  SelectTarget = 1,
  SetAddress = 2,
  WriteBlock = 3,
  EndWrite = 4,
  ReadBlock = 5,
  EndVerify = 6,
  Control = 9,
};

// Parameters of the Control command.
constexpr std::uint8_t kEraseChip[2] = {0x08, 0x00};
constexpr std::uint8_t kSwitchCommand[2] = {0x02, 0x80};

// Scanner addresses the tool uses besides module addresses.
constexpr std::uint32_t kApplicationSectorAddress = 0x0003FE00;
constexpr std::uint32_t kHostSectorAddress = 0x0003FF00;
constexpr std::uint32_t kSwitchAddress = 0x02000000;  // in target 2, before the switch command

constexpr int kNormalBaud = 19200;  // "PowerOn (N)ormalUpdate"
constexpr int kQuickBaud = 115200;  // "SelectMenu (Q)uickUpdate"

}  // namespace velmo
