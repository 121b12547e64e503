// The port calls as Windows makes them.
#include <mutex>
#include <utility>
#include <string>

#include "OpenFailure.h"
#include "PortCalls.h"
#include "SystemText.h"

namespace velmo::win32 {
namespace {

// Raw 8N1 without flow control at `baud`; an empty text on success, else why not.
std::string Configure(HANDLE port, int baud, const std::string& portName) {
  // Asked first: a device that keeps no line state is no serial port.
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(port, &dcb)) return WithSystemText(NotSerialText(portName), GetLastError());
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

HANDLE Open(const std::string& path, int baud, std::string& reason) {
  // Not shared: Windows refuses the port to every other program while it is open.
  HANDLE port = CreateFileW(DevicePathOf(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OVERLAPPED, nullptr);
  if (port == INVALID_HANDLE_VALUE) {
    reason = DescribeOpenFailure(GetLastError(), path);
    return port;
  }
  reason = Configure(port, baud, path);
  if (reason.empty()) return port;
  CloseHandle(port);
  return INVALID_HANDLE_VALUE;
}

// The outcome of a call that reports through the last error.
DWORD Outcome(BOOL done) { return done ? ERROR_SUCCESS : GetLastError(); }

std::mutex currentLock;
PortCalls& Current() {
  static PortCalls current = RealPortCalls();
  return current;
}

}  // namespace

PortCalls RealPortCalls() {
  PortCalls calls;
  calls.open = Open;
  calls.endWaits = [](HANDLE port) { SetCommMask(port, 0); };
  calls.close = [](HANDLE port) { CloseHandle(port); };
  calls.purge = [](HANDLE port, DWORD flags) { return PurgeComm(port, flags) != 0; };
  calls.status = [](HANDLE port, COMSTAT& status) {
    DWORD errors = 0;
    return Outcome(ClearCommError(port, &errors, &status));
  };
  calls.waitEvent = [](HANDLE port, DWORD* mask, OVERLAPPED* overlapped) {
    return Outcome(WaitCommEvent(port, mask, overlapped));
  };
  calls.read = [](HANDLE port, void* data, DWORD length, OVERLAPPED* overlapped) {
    return Outcome(ReadFile(port, data, length, nullptr, overlapped));
  };
  calls.write = [](HANDLE port, const void* data, DWORD length, OVERLAPPED* overlapped) {
    return Outcome(WriteFile(port, data, length, nullptr, overlapped));
  };
  return calls;
}

PortCalls UsePortCalls(PortCalls calls) {
  std::lock_guard guard(currentLock);
  std::swap(Current(), calls);
  return calls;
}

PortCalls CurrentPortCalls() {
  std::lock_guard guard(currentLock);
  return Current();
}

}  // namespace velmo::win32
