#pragma once
// The link's notifications on their way to the window's thread: a locked queue
// and one posted wake-up message, on which the window drains the queue. Every
// notification is carried whole, whatever its kind.
#include <deque>
#include <mutex>
#include <utility>

#include <windows.h>

#include "NotificationTransport.h"

namespace velmo {

class WindowNotificationQueue final : public NotificationTransport {
 public:
  // The window's own message range: no control or system message uses it.
  static constexpr UINT kWakeUp = WM_APP;

  // Any thread. Queues the notification and wakes the target if the queue
  // was idle; without a target it is dropped.
  void Post(const SessionNotification& notification) override;
  void SetHandler(Handler handler) override { handler_ = std::move(handler); }

  // The window's thread. The window that gets the wake-up message; nullptr
  // when it goes: what is queued then is dropped and nothing more is posted.
  void SetTarget(HWND window);
  // The window's thread, on kWakeUp: hands the notifications queued by then to
  // the handler, in order. A modal box the handler opens may drain them first.
  void Drain();

 private:
  std::mutex mutex_;
  std::deque<SessionNotification> queue_;
  HWND target_ = nullptr;
  bool wakeUpPosted_ = false;  // a kWakeUp is on its way and the queue has not been drained since
  Handler handler_;            // the window's thread only
};

}  // namespace velmo
