#include "WindowNotificationQueue.h"

#include <optional>

namespace velmo {

void WindowNotificationQueue::Post(const SessionNotification& notification) {
  std::lock_guard lock(mutex_);
  if (target_ == nullptr) return;
  queue_.push_back(notification);
  if (wakeUpPosted_) return;
  // Under the lock, so that a target being cleared is never posted to. When
  // posting fails, the next notification tries again.
  wakeUpPosted_ = PostMessageW(target_, kWakeUp, 0, 0) != FALSE;
}

void WindowNotificationQueue::SetTarget(HWND window) {
  std::lock_guard lock(mutex_);
  target_ = window;
  if (window == nullptr) queue_.clear();
  wakeUpPosted_ = false;
}

void WindowNotificationQueue::Drain() {
  {
    // From here on, a notification posted while one is being handled (say,
    // under a modal box) wakes the window again rather than waiting for it.
    std::lock_guard lock(mutex_);
    wakeUpPosted_ = false;
  }
  for (;;) {
    std::optional<SessionNotification> next;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return;
      next = queue_.front();
      queue_.pop_front();
    }
    // Handled without the lock: the handler may halt the link, which waits
    // for a monitor that may be posting.
    if (handler_) handler_(*next);
  }
}

}  // namespace velmo
