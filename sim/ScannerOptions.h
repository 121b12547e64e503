#pragma once
// Everything that makes one simulated scanner differ from another: its
// identity in the information sectors, its timing, and the faults it injects.
// Counts of frames are 1-based and run over the unit's whole life, across its
// restarts, so "the 5th frame" names one line of the frame log.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Protocol.h"

namespace velmo {

using std::chrono::milliseconds;

// Status byte of a request the unit does not carry out.
constexpr std::uint8_t kRefusedStatus = 0x00;

struct ScannerIdentity {
  std::uint8_t series = 28;  // version number 100 + series; 28 is the <128> unit
  std::array<std::uint8_t, 8> identity = {'S', 'I', 'M', '0', '0', '0', '0', '1'};
  std::uint16_t hostNumber = 0x0102;  // 0xFFFF means unset
  // Texts are cut or padded with zero bytes to their field widths.
  std::string applicationVersion = "V3.21";
  std::string applicationDate = "2021-03-15";
  std::string hostVersion = "V1.08";
  std::string hostDate = "2019-11-02";
};

// Refuse the nth frame of `command` and the `count` - 1 frames of it that
// follow (count 0: every one from the nth on). A refused frame does nothing.
struct RefuseFault {
  Command command = Command::SelectTarget;
  unsigned nth = 1;
  unsigned count = 1;
  std::uint8_t status = kRefusedStatus;
};

// The reply to the nth ReadBlock carries data byte `position` XOR `mask`.
struct CorruptReadFault {
  unsigned nth = 1;
  std::size_t position = 0;
  std::uint8_t mask = 0x01;
};

struct ScannerFaults {
  std::vector<RefuseFault> refuse;
  std::vector<CorruptReadFault> corruptRead;
  // Answer the first `badHandshakes` handshakes (0: all) with these bytes instead of "OK".
  std::optional<std::string> handshakeAnswer;
  unsigned badHandshakes = 0;
  // After this many frames the unit answers nothing more, handshakes included.
  std::optional<unsigned> silentAfterFrames;
  // Send every reply in pieces of this many bytes (0: whole) with a pause between them.
  std::size_t splitPieceBytes = 0;
  milliseconds splitPause{0};
  // The reply to this frame gets one byte more.
  std::optional<unsigned> extraByteFrame;
  std::uint8_t extraByteValue = 0x55;
  // Hold back replies: the reply to frame `replyDelayFrame` only, or every reply (0), handshake answers included.
  milliseconds replyDelay{0};
  unsigned replyDelayFrame = 0;
  // After answering this many frames the unit hangs up the line for good.
  std::optional<unsigned> hangUpAfterFrames;
};

struct ScannerOptions {
  ScannerIdentity identity;
  ScannerFaults faults;
  int lineRate = 0;  // bit/s both ways; 0 answers at once
  // The unit ignores the line this long after the switch command and after the erase.
  milliseconds switchRestart{500};
  milliseconds eraseRestart{2000};
  // The real unit sends nothing after Control; this makes it answer with three bytes first.
  bool answerControl = false;
  // A frame left incomplete this long is dropped, as a unit's receive timeout would.
  milliseconds frameTimeout{1000};
};

}  // namespace velmo
