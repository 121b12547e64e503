/*
 * Turns a posted window message back into the session notification it carries, the inverse of
 * ToMessage: only message numbers listed in kNotes are accepted, and wParam is split back into the
 * session's number and the notification's first value.
 */
#include "NotificationMessage.h"

#include <algorithm>
#include <array>

namespace velmo {
namespace {

constexpr std::array kNotes = {Note::Module,     Note::Progress,  Note::Done,     Note::Failed,
                               Note::Phase,      Note::Linked,    Note::Erased,   Note::Version,
                               Note::Select,     Note::OldBoard,  Note::Restart,  Note::DocumentUnreadable,
                               Note::WriteError, Note::ReadError, Note::LinkLost, Note::Identified};

}  // namespace

std::optional<SessionNotification> FromMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // A linear search of the sixteen notes, comparing the message with each note's numeric value.
  const auto known = std::ranges::find(kNotes, message, [](Note note) { return static_cast<UINT>(note); });
  if (known == kNotes.end()) return std::nullopt;
  return SessionNotification{
      static_cast<std::uint64_t>(wParam >> 32),
      Notification{*known, static_cast<std::uint32_t>(wParam & 0xFFFFFFFFu), static_cast<std::uint32_t>(lParam)}};
}

}  // namespace velmo
