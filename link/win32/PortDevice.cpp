// The port on Windows: an overlapped handle. A wait covers the wake event
// (stop and send requests), the comm event of an overlapped WaitCommEvent and
// the completion of a pending write.
#include "PortDevice.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>

#include "DebugLog.h"
#include "Frame.h"
#include "OpenFailure.h"
#include "PendingIo.h"
#include "PortQuirks.h"
#include "SystemText.h"

namespace velmo {
namespace {

// The abort and clear flags of both queues: a freshly opened port starts empty.
constexpr DWORD kPurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;
// No read is ever left pending, and an abort would end the pending WaitCommEvent.
constexpr DWORD kPurgeInput = PURGE_RXCLEAR;

HANDLE NewManualResetEvent() { return CreateEventW(nullptr, TRUE, FALSE, nullptr); }

IoResult Failure(DWORD error) {
  IoResult io;
  io.error = static_cast<int>(error);
  io.hangUp = win32::IsHangUpError(error);
  return io;
}

// Raw 8N1 without flow control at `baud`; an empty text on success, else why not.
std::string Configure(HANDLE port, int baud, const std::string& portName) {
  // Asked first: a device that keeps no line state is no serial port.
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(port, &dcb)) return NotSerialText(portName) + " (" + win32::SystemText(GetLastError()) + ")";
  if (!SetCommMask(port, EV_RXCHAR)) return ConfigurationText("SetCommMask()", GetLastError());
  const std::wstring settings = L"baud=" + std::to_wstring(baud) + L" parity=N data=8 stop=1";
  if (!BuildCommDCBW(settings.c_str(), &dcb)) return ConfigurationText("BuildCommDCB()", GetLastError());
  // Whatever the previous program left: no flow control, no character translation.
  dcb.fBinary = TRUE;
  dcb.fParity = FALSE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fAbortOnError = FALSE;
  if (!SetCommState(port, &dcb)) {
    const DWORD error = GetLastError();
    return error == ERROR_INVALID_PARAMETER ? UnsupportedRateText(baud) : ConfigurationText("SetCommState()", error);
  }
  DCB applied{};
  applied.DCBlength = sizeof applied;
  if (!GetCommState(port, &applied)) return ConfigurationText("GetCommState()", GetLastError());
  if (applied.BaudRate != static_cast<DWORD>(baud)) return UnsupportedRateText(baud);
  // A read returns at once with what is queued; a write has no time limit.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  if (!SetCommTimeouts(port, &timeouts)) return ConfigurationText("SetCommTimeouts()", GetLastError());
  return {};
}

}  // namespace

struct PortDevice::Native {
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

  // Bytes waiting in the input queue, or the failure of the query.
  IoResult Queued() {
    COMSTAT status{};
    DWORD errors = 0;
    if (!ClearCommError(port, &errors, &status)) return Failure(GetLastError());
    return IoResult{status.cbInQue};
  }
};

PortDevice::PortDevice() : native_(std::make_unique<Native>()) {
  if (!native_->wake || !native_->commWait.Valid() || !native_->write.Valid() || !native_->read.Valid())
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateEvent");
}

PortDevice::~PortDevice() { Close(); }

OpenResult PortDevice::Open(const std::string& path, int baud) {
  Close();
  // Not shared: Windows refuses the port to every other program while it is open.
  HANDLE port = CreateFileW(DevicePathOf(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OVERLAPPED, nullptr);
  if (port == INVALID_HANDLE_VALUE) return {false, DescribeOpenFailure(GetLastError(), path)};
  if (std::string reason = Configure(port, baud, path); !reason.empty()) {
    CloseHandle(port);
    return {false, std::move(reason)};
  }
  PurgeComm(port, kPurgeAll);
  native_->port = port;
  DebugLog("Initialisation for communicationport %s completed.\nUse Startmonitor to communicate.\n", path.c_str());
  return {true, {}};
}

void PortDevice::Close() {
  Native& n = *native_;
  if (n.port == INVALID_HANDLE_VALUE) return;
  // An empty mask ends a pending WaitCommEvent; nothing may stay pending on a closed handle.
  SetCommMask(n.port, 0);
  n.commWait.Finish(n.port, true);
  n.write.Finish(n.port, true);
  CloseHandle(n.port);
  n.port = INVALID_HANDLE_VALUE;
}

bool PortDevice::IsOpen() const { return native_->port != INVALID_HANDLE_VALUE; }

WaitResult PortDevice::Wait(WaitFor watch, int timeoutMs) {
  Native& n = *native_;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  const bool input = watch.input && IsOpen();
  const bool output = watch.output && IsOpen();
  int emptyEvents = 0;
  WaitResult result;
  const auto failed = [&result](DWORD error) {
    result.hangUp = win32::IsHangUpError(error);
    if (!result.hangUp) result.error = static_cast<int>(error);
    return result;
  };
  for (;;) {
    if (output && (!n.write.Pending() || n.write.Completed())) {
      result.output = true;
      return result;
    }
    if (input) {
      // Checked before every wait: Windows signals new arrivals only, so bytes
      // already queued would otherwise wait for the next one.
      const IoResult queued = n.Queued();
      if (queued.error) return failed(static_cast<DWORD>(queued.error));
      if (queued.count > 0) {
        result.input = true;
        return result;
      }
      if (n.commWait.Pending() && n.commWait.Completed()) {
        DWORD unused = 0;
        // Some drivers end the wait on a purge: then it is simply started anew.
        if (!n.commWait.Result(n.port, unused) && GetLastError() != ERROR_OPERATION_ABORTED)
          return failed(GetLastError());
        ++emptyEvents;  // the queue check above decides whether it was
        continue;
      }
      if (!n.commWait.Pending() && emptyEvents < win32::kEmptyEventsTrusted) {
        if (WaitCommEvent(n.port, &n.commMask, n.commWait.Start())) {
          ++emptyEvents;  // an event already happened: look at the queue again
          continue;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_IO_PENDING) {
          n.commWait.MarkPending();
        } else if (error != ERROR_INVALID_PARAMETER) {
          // Invalid parameter: a wait is already under way (some drivers); the queue checks go on.
          return failed(error);
        }
      }
    }
    // Whatever cannot be waited for is looked at every kIdleCheckMs instead.
    const bool watchComm = input && n.commWait.Watchable() && emptyEvents < win32::kEmptyEventsTrusted;
    const bool watchWrite = output && n.write.Watchable();
    std::array<HANDLE, 3> handles{n.wake};
    DWORD count = 1;
    DWORD commIndex = MAXDWORD;
    DWORD writeIndex = MAXDWORD;
    if (watchComm) {
      commIndex = count;
      handles[count++] = n.commWait.Event();
    }
    if (watchWrite) {
      writeIndex = count;
      handles[count++] = n.write.Event();
    }
    DWORD wait = INFINITE;
    if (timeoutMs >= 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = static_cast<DWORD>(std::max<long long>(left, 0));
    }
    if ((input && !watchComm) || (output && !watchWrite)) wait = std::min(wait, win32::kIdleCheckMs);
    const DWORD signalled = WaitForMultipleObjects(count, handles.data(), FALSE, wait);
    if (signalled == WAIT_OBJECT_0) {
      result.wake = true;
      return result;
    }
    if (signalled == WAIT_TIMEOUT) {
      if (timeoutMs >= 0 && Clock::now() >= deadline) return result;
      continue;
    }
    if (signalled == WAIT_FAILED) return failed(GetLastError());
    // A fired event is followed up at the top of the loop, once its operation has completed.
    const DWORD index = signalled - WAIT_OBJECT_0;
    if (index == commIndex) n.commWait.Signalled();
    if (index == writeIndex) n.write.Signalled();
  }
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
  if (!ReadFile(n.port, out.data(), wanted, nullptr, n.read.Start())) {
    if (GetLastError() != ERROR_IO_PENDING) return Failure(GetLastError());
    n.read.MarkPending();
    n.read.Settle(n.port, false);
  }
  DWORD count = 0;
  if (!n.read.Result(n.port, count)) return Failure(GetLastError());
  return IoResult{count, count == 0};
}

IoResult PortDevice::Write(std::span<const std::uint8_t> data) {
  Native& n = *native_;
  DWORD count = 0;
  if (n.write.Pending()) {
    // The caller offers the same bytes again once the wait reports the write done.
    if (!n.write.Completed()) return IoResult{0, true};
    if (!n.write.Result(n.port, count)) return Failure(GetLastError());
    return IoResult{count};
  }
  const std::size_t length = std::min(data.size(), n.writeBuffer.size());
  std::memcpy(n.writeBuffer.data(), data.data(), length);
  if (WriteFile(n.port, n.writeBuffer.data(), static_cast<DWORD>(length), nullptr, n.write.Start())) {
    if (!n.write.Result(n.port, count)) return Failure(GetLastError());
    return IoResult{count, count == 0};
  }
  const DWORD error = GetLastError();
  if (error != ERROR_IO_PENDING) return Failure(error);
  n.write.MarkPending();
  return IoResult{0, true};
}

// Input only, as on POSIX: a frame sent last must reach the line whole. A write
// left pending by a halted monitor is let finish first, so that its completion
// is not taken for the next one's.
bool PortDevice::Purge() {
  Native& n = *native_;
  n.write.Finish(n.port, false);
  return PurgeComm(n.port, kPurgeInput) != 0;
}

}  // namespace velmo
