#pragma once
// Collects what the monitor thread hands out (notifications, traced frames,
// debug lines) and lets the test wait, with a deadline, until a condition holds.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "DebugLog.h"
#include "SerialLink.h"

namespace velmo::test {

struct TracedFrame {
  TraceDirection direction;
  std::vector<std::uint8_t> bytes;
  int protocolState;
};

class Recorder {
 public:
  NotificationSink Sink() {
    return [this](const SessionNotification& note) { Add(notes_, note); };
  }
  TraceSink Trace() {
    return [this](TraceDirection direction, std::span<const std::uint8_t> bytes, int state) {
      Add(frames_, TracedFrame{direction, {bytes.begin(), bytes.end()}, state});
    };
  }
  DebugSink Log() {
    return [this](std::string_view line) { Add(log_, std::string(line)); };
  }

  // Waits until `condition(*this)` holds; false when the deadline passes first.
  template <typename Condition>
  bool WaitFor(Condition condition, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, deadline, [&] { return condition(*this); });
  }

  // Forgets everything recorded so far.
  void Clear() {
    std::lock_guard lock(mutex_);
    notes_.clear();
    frames_.clear();
    log_.clear();
  }

  // Copies taken under the lock, for use outside WaitFor.
  std::vector<SessionNotification> Notes() const { return Locked(notes_); }
  std::vector<TracedFrame> Frames() const { return Locked(frames_); }
  std::vector<std::string> LogLines() const { return Locked(log_); }

  // Unlocked views for WaitFor conditions, which run with the lock held.
  const std::vector<SessionNotification>& notes() const { return notes_; }
  const std::vector<TracedFrame>& frames() const { return frames_; }
  const std::vector<std::string>& log() const { return log_; }

 private:
  template <typename T>
  void Add(std::vector<T>& list, T item) {
    {
      std::lock_guard lock(mutex_);
      list.push_back(std::move(item));
    }
    changed_.notify_all();
  }
  template <typename T>
  std::vector<T> Locked(const std::vector<T>& list) const {
    std::lock_guard lock(mutex_);
    return list;
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<SessionNotification> notes_;
  std::vector<TracedFrame> frames_;
  std::vector<std::string> log_;
};

}  // namespace velmo::test
