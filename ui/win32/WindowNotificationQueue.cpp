#include "WindowNotificationQueue.h"

#include <cstddef>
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
  std::size_t waiting = 0;
  {
    // From here on a new notification posts a new wake-up: one posted while
    // these are handled (say, under a modal box) does not wait for this drain.
    std::lock_guard lock(mutex_);
    wakeUpPosted_ = false;
    waiting = queue_.size();
  }
  // Only those queued at the wake-up: later ones come with the next, so that
  // a busy link never holds back the window's own messages (a click on Stop).
  for (; waiting > 0; --waiting) {
    std::optional<SessionNotification> next;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return;  // a modal loop in the handler took them
      next = queue_.front();
      queue_.pop_front();
    }
    // Handled without the lock: the handler may halt the link, which waits
    // for a monitor that may be posting.
    if (handler_) handler_(*next);
  }
}

}  // namespace velmo
