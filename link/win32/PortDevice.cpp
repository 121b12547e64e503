// The port on Windows: an overlapped handle. A wait covers the wake event
// (stop and send requests), the comm event of an overlapped WaitCommEvent and
// the completion of a pending write.
#include "PortDevice.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "DebugLog.h"
#include "Frame.h"
#include "PortCalls.h"
#include "PendingIo.h"
#include "PortQuirks.h"

namespace velmo {
namespace {

// The abort and clear flags of both queues: a freshly opened port starts empty.
constexpr DWORD kPurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;
// No read is ever left pending, and an abort would end the pending WaitCommEvent.
constexpr DWORD kPurgeInput = PURGE_RXCLEAR;

HANDLE NewManualResetEvent() { return CreateEventW(nullptr, TRUE, FALSE, nullptr); }

// How long a wait may still block: kWaitForever, or until its deadline.
class WaitLimit {
 public:
  explicit WaitLimit(int timeoutMs)
      : forever_(timeoutMs < 0), deadline_(Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0))) {}
  DWORD MillisecondsLeft() const {
    if (forever_) return INFINITE;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    return static_cast<DWORD>(std::max<long long>(left, 0));
  }
  bool Passed() const { return !forever_ && Clock::now() >= deadline_; }

 private:
  using Clock = std::chrono::steady_clock;
  bool forever_;
  Clock::time_point deadline_;
};

}  // namespace

struct PortDevice::Native {
  win32::PortCalls calls = win32::CurrentPortCalls();
  HANDLE port = INVALID_HANDLE_VALUE;
  HANDLE wake = NewManualResetEvent();
  win32::PendingIo commWait;
  DWORD commMask = 0;  // written by the pending WaitCommEvent
  win32::PendingIo write;
  std::array<std::uint8_t, kMaxFrame> writeBuffer{};  // stays put while a write is pending
  win32::PendingIo read;

  ~Native() {
    if (wake) CloseHandle(wake);
  }

  // A wait's three parts. What the port offers now, without waiting.
  std::optional<WaitResult> ReadyNow(WaitFor watch);
  // Collects a finished WaitCommEvent or starts the next one.
  struct Arming {
    bool lookAgain = false;       // an event came at once: check the queue again before blocking
    DWORD error = ERROR_SUCCESS;  // the wait cannot go on
  };
  Arming ArmCommWait(int& emptyEvents);
  // One wait for the wake event and the events that can be trusted; a result
  // when the wait is over, none when the next round should look again.
  std::optional<WaitResult> BlockOnce(WaitFor watch, int emptyEvents, const WaitLimit& limit);

  // Bytes waiting in the input queue, or the failure of the query.
  IoResult Queued() {
    COMSTAT status{};
    if (const DWORD error = calls.status(port, status); error != ERROR_SUCCESS) return Failure(error);
    return IoResult{status.cbInQue};
  }

  // Drivers word a pulled adapter in more ways than any list holds: after a
  // failed operation the port is asked for its status, and one that cannot
  // give it is gone. Then the session has one ending, not a write error first.
  bool Lost(DWORD error) {
    if (win32::IsHangUpError(error)) return true;
    COMSTAT status{};
    return calls.status(port, status) != ERROR_SUCCESS;
  }
  IoResult Failure(DWORD error) {
    IoResult io;
    io.error = static_cast<int>(error);
    io.hangUp = Lost(error);
    return io;
  }
  WaitResult WaitFailure(DWORD error) {
    WaitResult result;
    result.hangUp = Lost(error);
    if (!result.hangUp) result.error = static_cast<int>(error);
    return result;
  }
};

PortDevice::PortDevice() : native_(std::make_unique<Native>()) {
  if (!native_->wake || !native_->commWait.Valid() || !native_->write.Valid() || !native_->read.Valid())
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateEvent");
}

PortDevice::~PortDevice() { Close(); }

OpenResult PortDevice::Open(const std::string& path, int baud) {
  Close();
  Native& n = *native_;
  std::string reason;
  HANDLE port = n.calls.open(path, baud, reason);
  if (port == INVALID_HANDLE_VALUE) return {false, std::move(reason)};
  n.calls.purge(port, kPurgeAll);
  n.port = port;
  DebugLog("Initialisation for communicationport %s completed.\nUse Startmonitor to communicate.\n", path.c_str());
  return {true, {}};
}

void PortDevice::Close() {
  Native& n = *native_;
  if (n.port == INVALID_HANDLE_VALUE) return;
  // An empty mask ends a pending WaitCommEvent; nothing may stay pending on a closed handle.
  n.calls.endWaits(n.port);
  n.commWait.Finish(n.port, true);
  n.write.Finish(n.port, true);
  n.calls.close(n.port);
  n.port = INVALID_HANDLE_VALUE;
}

bool PortDevice::IsOpen() const { return native_->port != INVALID_HANDLE_VALUE; }

WaitResult PortDevice::Wait(WaitFor watch, int timeoutMs) {
  Native& n = *native_;
  const WaitFor open{watch.input && IsOpen(), watch.output && IsOpen()};
  const WaitLimit limit(timeoutMs);
  int emptyEvents = 0;
  for (;;) {
    if (const std::optional<WaitResult> ready = n.ReadyNow(open)) return *ready;
    if (open.input) {
      const Native::Arming arming = n.ArmCommWait(emptyEvents);
      if (arming.error != ERROR_SUCCESS) return n.WaitFailure(arming.error);
      if (arming.lookAgain) continue;
    }
    if (const std::optional<WaitResult> ended = n.BlockOnce(open, emptyEvents, limit)) return *ended;
  }
}

std::optional<WaitResult> PortDevice::Native::ReadyNow(WaitFor watch) {
  if (watch.output && (!write.Pending() || write.Completed())) return WaitResult{.output = true};
  if (!watch.input) return std::nullopt;
  // Checked before every wait: Windows signals new arrivals only, so bytes
  // already queued would otherwise wait for the next one.
  const IoResult queued = Queued();
  if (queued.error) return WaitResult{.hangUp = queued.hangUp, .error = queued.hangUp ? 0 : queued.error};
  if (queued.count > 0) return WaitResult{.input = true};
  return std::nullopt;
}

PortDevice::Native::Arming PortDevice::Native::ArmCommWait(int& emptyEvents) {
  if (commWait.Pending() && commWait.Completed()) {
    DWORD unused = 0;
    // Some drivers end the wait on a purge: then it is simply started anew.
    if (!commWait.Result(port, unused) && GetLastError() != ERROR_OPERATION_ABORTED) return {.error = GetLastError()};
    ++emptyEvents;  // the queue check decides whether it was
    return {.lookAgain = true};
  }
  if (commWait.Pending() || emptyEvents >= win32::kEmptyEventsTrusted) return {};
  const DWORD error = calls.waitEvent(port, &commMask, commWait.Start());
  if (error == ERROR_SUCCESS) {
    ++emptyEvents;  // an event already happened: look at the queue again
    return {.lookAgain = true};
  }
  if (error == ERROR_IO_PENDING) {
    commWait.MarkPending();
    return {};
  }
  // Invalid parameter: a wait is already under way (some drivers); the queue checks go on.
  if (error == ERROR_INVALID_PARAMETER) return {};
  return {.error = error};
}

std::optional<WaitResult> PortDevice::Native::BlockOnce(WaitFor watch, int emptyEvents, const WaitLimit& limit) {
  // Whatever cannot be waited for is looked at every kIdleCheckMs instead.
  const bool watchComm = watch.input && commWait.Watchable() && emptyEvents < win32::kEmptyEventsTrusted;
  const bool watchWrite = watch.output && write.Watchable();
  std::array<HANDLE, 3> handles{wake};
  DWORD count = 1;
  DWORD commIndex = MAXDWORD;
  DWORD writeIndex = MAXDWORD;
  if (watchComm) {
    commIndex = count;
    handles[count++] = commWait.Event();
  }
  if (watchWrite) {
    writeIndex = count;
    handles[count++] = write.Event();
  }
  DWORD wait = limit.MillisecondsLeft();
  if ((watch.input && !watchComm) || (watch.output && !watchWrite)) wait = std::min(wait, win32::kIdleCheckMs);
  const DWORD signalled = WaitForMultipleObjects(count, handles.data(), FALSE, wait);
  if (signalled == WAIT_OBJECT_0) return WaitResult{.wake = true};
  if (signalled == WAIT_TIMEOUT) return limit.Passed() ? std::optional<WaitResult>(WaitResult{}) : std::nullopt;
  if (signalled == WAIT_FAILED) return WaitFailure(GetLastError());
  // A fired event is followed up by the next round, once its operation has completed.
  const DWORD index = signalled - WAIT_OBJECT_0;
  if (index == commIndex) commWait.Signalled();
  if (index == writeIndex) write.Signalled();
  return std::nullopt;
}

void PortDevice::Wake() { SetEvent(native_->wake); }

void PortDevice::ClearWake() { ResetEvent(native_->wake); }

IoResult PortDevice::QueuedInput() { return native_->Queued(); }

IoResult PortDevice::Read(std::span<std::uint8_t> out) {
  Native& n = *native_;
  const IoResult queued = n.Queued();
  if (queued.error) return queued;
  // Only what is queued, and the time-outs say return at once: the read never waits.
  const DWORD wanted = static_cast<DWORD>(std::min(out.size(), queued.count));
  if (wanted == 0) return IoResult{0, true};
  if (const DWORD error = n.calls.read(n.port, out.data(), wanted, n.read.Start()); error != ERROR_SUCCESS) {
    if (error != ERROR_IO_PENDING) return n.Failure(error);
    n.read.MarkPending();
    n.read.Settle(n.port, false);
  }
  DWORD count = 0;
  if (!n.read.Result(n.port, count)) return n.Failure(GetLastError());
  return IoResult{count, count == 0};
}

IoResult PortDevice::Write(std::span<const std::uint8_t> data) {
  Native& n = *native_;
  DWORD count = 0;
  if (n.write.Pending()) {
    // The caller offers the same bytes again once the wait reports the write done.
    if (!n.write.Completed()) return IoResult{0, true};
    if (!n.write.Result(n.port, count)) return n.Failure(GetLastError());
    return IoResult{count};
  }
  const std::size_t length = std::min(data.size(), n.writeBuffer.size());
  std::memcpy(n.writeBuffer.data(), data.data(), length);
  const DWORD error = n.calls.write(n.port, n.writeBuffer.data(), static_cast<DWORD>(length), n.write.Start());
  if (error == ERROR_SUCCESS) {
    if (!n.write.Result(n.port, count)) return n.Failure(GetLastError());
    return IoResult{count, count == 0};
  }
  if (error != ERROR_IO_PENDING) return n.Failure(error);
  n.write.MarkPending();
  return IoResult{0, true};
}

// Input only, as on POSIX: a frame sent last must reach the line whole. A write
// left pending by a halted monitor is let finish first, so that its completion
// is not taken for the next one's.
bool PortDevice::Purge() {
  Native& n = *native_;
  n.write.Finish(n.port, false);
  return n.calls.purge(n.port, kPurgeInput);
}

}  // namespace velmo
