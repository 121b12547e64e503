#pragma once
// The link's notifications as posted window messages: the message is the
// notification's own number (WM_USER-based, WM_UPG_MODULE 0x416 and on), the
// low half of wParam its wParam and the high half the session's number, lParam
// its lParam. Posting queues them in order onto the window's thread.
#include <cstdint>
#include <optional>

#include <windows.h>

#include "Notification.h"

namespace velmo {

static_assert(sizeof(WPARAM) >= 8, "the session's number travels in the high half of wParam");

struct NotificationMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Sessions are numbered from 1 in one run; the 32 bits of the high half last
// far beyond any run.
inline NotificationMessage ToMessage(const SessionNotification& posted) {
  const Notification& n = posted.notification;
  return {static_cast<UINT>(n.note), (static_cast<WPARAM>(posted.session & 0xFFFFFFFFu) << 32) | n.first,
          static_cast<LPARAM>(n.second)};
}

// The notification a message carries; none for a message of another kind.
std::optional<SessionNotification> FromMessage(UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace velmo
