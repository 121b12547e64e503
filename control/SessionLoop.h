#pragma once
// A front-end-neutral event loop for a session: the link's notifications are
// queued from the monitor thread, the handshake timer is a deadline, and both
// are handed to the session control on the thread that runs the loop. The
// terminal front end and the tests drive a session with it.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "Notification.h"
#include "NotificationTransport.h"
#include "SerialLink.h"

namespace velmo {

class SessionControl;

class SessionLoop final : public NotificationTransport {
 public:
  using Clock = std::chrono::steady_clock;

  // Where notifications and ticks go; set before running.
  void SetHandler(Handler handler) override { handler_ = std::move(handler); }
  void SetTickHandler(std::function<void()> tick) { tick_ = std::move(tick); }
  // Both to one control, for a control without a session object around it.
  void Attach(SessionControl& control);

  // For the link: queues a notification. Any thread. The link's monitor must
  // be halted before the loop goes away.
  void Post(const SessionNotification& notification) override;

  // The view forwards its timer here. The loop's thread only.
  void StartTimer(int periodMs);
  void KillTimer();
  bool TimerRunning() const;

  // Makes a waiting RunOnce return at once (a signal watcher, a test). Any thread.
  void Interrupt();

  // Dispatches one queued notification, or else one due tick, waiting for
  // either until `deadline`. False when nothing was dispatched (deadline or
  // interrupt). Queued notifications go before a due tick.
  bool RunOnce(Clock::time_point deadline = Clock::time_point::max());
  // Runs until `done` holds (checked before every wait) or the deadline
  // passes or the loop is interrupted; returns `done()`.
  bool RunUntil(const std::function<bool()>& done, Clock::time_point deadline);

 private:
  Handler handler_;
  std::function<void()> tick_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<SessionNotification> queue_;
  std::optional<Clock::time_point> nextTick_;
  Clock::duration period_{};
  bool interrupted_ = false;
};

}  // namespace velmo
