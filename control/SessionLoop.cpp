/*
 * Queues notifications posted from any thread under one mutex and hands them, one per RunOnce, to
 * the handler on the thread that runs the loop, with a periodic tick when no notification waits.
 * Post, StartTimer and Interrupt change the shared state under the lock and then wake the waiter.
 * RunOnce takes a pending interrupt first, then the oldest notification, then a due tick, and
 * releases the lock before dispatching so that handlers may call StartTimer or KillTimer. RunUntil
 * repeats RunOnce until its predicate holds.
 */
#include "SessionLoop.h"

#include <utility>

#include "SessionControl.h"

namespace velmo {

void SessionLoop::Attach(SessionControl& control) {
  // The lambdas keep a reference to the control, so the control must outlive any dispatch through
  // this loop.
  handler_ = [&control](const SessionNotification& notification) { control.OnNotification(notification); };
  tick_ = [&control] { control.OnTimer(); };
}

void SessionLoop::Post(const SessionNotification& notification) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(notification);
  }
  wake_.notify_all();
}

void SessionLoop::StartTimer(int periodMs) {
  {
    std::lock_guard lock(mutex_);
    // A zero or negative period becomes 1 ms; with 0 the next tick would be due at once after
    // every tick and the loop would never wait.
    period_ = std::chrono::milliseconds(periodMs > 0 ? periodMs : 1);
    nextTick_ = Clock::now() + period_;
  }
  wake_.notify_all();
}

void SessionLoop::KillTimer() {
  std::lock_guard lock(mutex_);
  nextTick_.reset();
}

bool SessionLoop::TimerRunning() const {
  std::lock_guard lock(mutex_);
  return nextTick_.has_value();
}

void SessionLoop::Interrupt() {
  {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
  }
  wake_.notify_all();
}

bool SessionLoop::RunOnce(Clock::time_point deadline) {
  std::optional<SessionNotification> notification;
  {
    std::unique_lock lock(mutex_);
    for (;;) {
      // An interrupt is consumed here and ends one RunOnce only, even when notifications are
      // queued.
      if (interrupted_) {
        interrupted_ = false;
        return false;
      }
      if (!queue_.empty()) {
        notification = queue_.front();
        queue_.pop_front();
        break;
      }
      const Clock::time_point now = Clock::now();
      if (nextTick_ && *nextTick_ <= now) {
        // Like a window timer, missed ticks are not made up.
        nextTick_ = now + period_;
        break;
      }
      if (now >= deadline) return false;
      const Clock::time_point until = nextTick_ ? std::min(*nextTick_, deadline) : deadline;
      // With no timer and no deadline it waits without a time limit; every wake, spurious or not,
      // loops back and checks interrupt, queue and tick again.
      if (until == Clock::time_point::max()) {
        wake_.wait(lock);
      } else {
        wake_.wait_until(lock, until);
      }
    }
  }
  // Dispatched without the lock: the control calls back into the timer.
  if (notification) {
    if (handler_) handler_(*notification);
  } else if (tick_) {
    tick_();
  }
  return true;
}

bool SessionLoop::RunUntil(const std::function<bool()>& done, Clock::time_point deadline) {
  while (!done()) {
    // When a deadline or interrupt stops it, the result still says whether the last dispatch made
    // `done` true.
    if (!RunOnce(deadline)) return done();
  }
  return true;
}

}  // namespace velmo
