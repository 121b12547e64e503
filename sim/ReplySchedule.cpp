/*
 * Turns replies into timed line events for the server. A reply is cut into pieces, and each piece
 * is stamped with the moment its last byte leaves at the line rate. lineFree_ carries the end
 * forward, so later replies and hang-ups queue behind it. TakeDue hands over the due events in the
 * order they were queued.
 */
#include "ReplySchedule.h"

#include <algorithm>

namespace velmo {

SimTime ReplySchedule::Queue(const std::vector<std::uint8_t>& reply, SimTime ready) {
  // A piece size of 0 sends the reply whole; with 4, a 10-byte reply goes out as 4, 4 and 2 bytes
  // with two pauses between them.
  const std::size_t piece = pieceBytes_ == 0 ? reply.size() : pieceBytes_;
  SimTime start = std::max(ready, lineFree_);
  for (std::size_t first = 0; first < reply.size(); first += piece) {
    const std::size_t length = std::min(piece, reply.size() - first);
    if (first > 0) start += piecePause_;
    // The bytes reach the other end when the last of them has crossed the line.
    const SimTime end = start + rate_.Transfer(length);
    events_.push_back({end,
                       {reply.begin() + static_cast<std::ptrdiff_t>(first),
                        reply.begin() + static_cast<std::ptrdiff_t>(first + length)}});
    start = end;
  }
  lineFree_ = std::max(lineFree_, start);
  return lineFree_;
}

void ReplySchedule::QueueHangUp(SimTime ready) {
  lineFree_ = std::max(ready, lineFree_);
  events_.push_back({lineFree_, {}, true});
}

std::optional<SimTime> ReplySchedule::NextTime() const {
  if (events_.empty()) return std::nullopt;
  return events_.front().at;
}

std::vector<LineEvent> ReplySchedule::TakeDue(SimTime now) {
  std::vector<LineEvent> due;
  while (!events_.empty() && events_.front().at <= now) {
    due.push_back(std::move(events_.front()));
    events_.pop_front();
  }
  return due;
}

}  // namespace velmo
