#pragma once
// Ctrl-C, termination requests and a closed terminal, turned into a call on a
// thread of our own so that the session can be stopped cleanly instead of the
// process dying.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace velmo::cli {

// Wrappers such as `timeout` deliver one request twice in quick succession: a
// second request this soon belongs to the same stop. Only a later one means
// the operator will not wait for it, and ends the process at once.
constexpr std::chrono::milliseconds kSameStopWithin{1000};

class StopSignal {
 public:
  // Create before any other thread: those inherit the blocked signals, so
  // only the watcher sees them. `onStop` runs on the watcher thread.
  explicit StopSignal(std::function<void()> onStop);
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  bool Raised() const { return raised_.load(); }

 private:
  struct Watcher;
  std::atomic<bool> raised_{false};
  std::function<void()> onStop_;
  std::unique_ptr<Watcher> watcher_;
};

}  // namespace velmo::cli
