#pragma once
// Ctrl-C and termination requests, turned into a call on a thread of our own
// so that the session can be stopped cleanly instead of the process dying.
#include <atomic>
#include <functional>
#include <memory>

namespace velmo::cli {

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
