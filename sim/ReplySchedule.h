#pragma once
// What the unit puts on the line and when: replies leave one after another,
// each no sooner than its bytes would take at the line rate, optionally cut
// into pieces with pauses between them; a hang-up comes after what precedes it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "LineRate.h"
#include "SimClock.h"

namespace velmo {

struct LineEvent {
  SimTime at;                       // send no sooner than this
  std::vector<std::uint8_t> bytes;  // empty for a hang-up
  bool hangUp = false;              // close the line for good
};

class ReplySchedule {
 public:
  ReplySchedule(LineRate rate, std::size_t pieceBytes, SimDuration piecePause)
      : rate_(rate), pieceBytes_(pieceBytes), piecePause_(piecePause) {}

  // A reply that may start at `ready`; returns when its last byte is out.
  SimTime Queue(const std::vector<std::uint8_t>& reply, SimTime ready);
  // Hangs up once everything queued so far has gone out, no sooner than `ready`.
  void QueueHangUp(SimTime ready);

  std::optional<SimTime> NextTime() const;
  std::vector<LineEvent> TakeDue(SimTime now);

 private:
  LineRate rate_;
  std::size_t pieceBytes_;
  SimDuration piecePause_;
  std::deque<LineEvent> events_;
  SimTime lineFree_{};
};

}  // namespace velmo
