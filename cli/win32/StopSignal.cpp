// Windows: the console runs the control handler on a thread of its own, which
// is the watcher here. Ctrl-C and Ctrl-Break stop the session; closing the
// console window (or logging off) stops it too, and the handler holds the
// process until the port is closed, as the system ends it when the handler returns.
#include "StopSignal.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <stdexcept>

#include "ExitStatus.h"

namespace velmo::cli {
namespace {

// The system ends a process about five seconds after the console closes.
constexpr DWORD kCloseGraceMs = 4500;
constexpr std::int64_t kNoStopYet = -1;

std::mutex gActiveLock;                              // the handler against the destructor
std::function<void()>* gRaise = nullptr;             // the live StopSignal's stop; guarded by gActiveLock
std::atomic<std::int64_t> gFirstStopAt{kNoStopYet};  // steady-clock nanoseconds

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Set when the live StopSignal is gone. One event for the life of the
// process: a handler may still wait on it after a StopSignal is gone.
HANDLE StopFinished() {
  static const HANDLE finished = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return finished;
}

bool IsInterrupt(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }
bool IsConsoleGoing(DWORD event) {
  return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

void RaiseStop() {
  std::lock_guard lock(gActiveLock);
  if (gRaise) (*gRaise)();
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (!IsInterrupt(event) && !IsConsoleGoing(event)) return FALSE;
  const std::int64_t now = Now();
  std::int64_t first = kNoStopYet;
  if (gFirstStopAt.compare_exchange_strong(first, now)) {
    RaiseStop();
  } else if (IsInterrupt(event) && std::chrono::nanoseconds(now - first) >= kSameStopWithin) {
    ::ExitProcess(kExitStopped);  // the orderly stop is taking too long for the operator
  }
  if (IsConsoleGoing(event)) ::WaitForSingleObject(StopFinished(), kCloseGraceMs);
  return TRUE;
}

}  // namespace

struct StopSignal::Watcher {
  std::function<void()> raise;
};

StopSignal::StopSignal(std::function<void()> onStop) : onStop_(std::move(onStop)), watcher_(new Watcher) {
  if (StopFinished() == nullptr) throw std::runtime_error("cannot create the stop event");
  ::ResetEvent(StopFinished());
  gFirstStopAt = kNoStopYet;
  watcher_->raise = [this] {
    raised_.store(true);
    onStop_();
  };
  {
    std::lock_guard lock(gActiveLock);
    gRaise = &watcher_->raise;
  }
  if (!::SetConsoleCtrlHandler(OnConsoleEvent, TRUE)) throw std::runtime_error("cannot watch for Ctrl-C");
}

StopSignal::~StopSignal() {
  ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  {
    std::lock_guard lock(gActiveLock);
    gRaise = nullptr;
  }
  ::SetEvent(StopFinished());
}

}  // namespace velmo::cli
