#pragma once
// One overlapped operation on the port, and whether its event can be trusted.
#include <windows.h>

#include "PortQuirks.h"

namespace velmo::win32 {

class PendingIo {
 public:
  PendingIo() { overlapped_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
  ~PendingIo() {
    if (overlapped_.hEvent) CloseHandle(overlapped_.hEvent);
  }
  PendingIo(const PendingIo&) = delete;
  PendingIo& operator=(const PendingIo&) = delete;

  bool Valid() const { return overlapped_.hEvent != nullptr; }
  HANDLE Event() const { return overlapped_.hEvent; }
  bool Pending() const { return pending_; }
  bool Completed() const { return HasOverlappedIoCompleted(&overlapped_); }
  // Waiting for the event tells of the completion; not so once it fired early.
  bool Watchable() const { return pending_ && !signalSpent_; }

  // For the next call: the event reset, the offsets zero.
  OVERLAPPED* Start() {
    ResetEvent(overlapped_.hEvent);
    overlapped_.Offset = overlapped_.OffsetHigh = 0;
    signalSpent_ = false;
    return &overlapped_;
  }
  void MarkPending() { pending_ = true; }

  // After its event fired: true when the operation is done. Under Wine the
  // event may fire before the status is written, and the completion then comes
  // without a signal: from here on the operation is looked at, not waited for.
  bool Signalled() {
    if (Completed()) return true;
    signalSpent_ = true;
    return false;
  }

  // The outcome of a completed operation; ends its pending state.
  bool Result(HANDLE port, DWORD& count) {
    pending_ = false;
    return GetOverlappedResult(port, &overlapped_, &count, FALSE) != 0;
  }

  // Lets a pending operation end (cancelled first when `cancel`), so that the
  // structure can be reused or the handle closed.
  void Finish(HANDLE port, bool cancel) {
    if (!pending_) return;
    Settle(port, cancel);
    pending_ = false;
  }

  // Waits until the operation has completed. Looked at in short steps, as the
  // event alone cannot be trusted; one that will not end is cancelled.
  void Settle(HANDLE port, bool cancel) {
    if (cancel) CancelIoEx(port, &overlapped_);
    for (int step = 0; step < kSettleSteps && !Completed(); ++step) {
      if (step == kSettleSteps / 2) CancelIoEx(port, &overlapped_);
      Sleep(kIdleCheckMs);
    }
  }

 private:
  static constexpr int kSettleSteps = 100;  // of kIdleCheckMs each: one second
  OVERLAPPED overlapped_{};
  bool pending_ = false;
  bool signalSpent_ = false;
};

}  // namespace velmo::win32
