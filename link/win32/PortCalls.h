#pragma once
// The calls the port makes on its handle, as a table: the real one asks
// Windows, tests hand in a port that fails in the ways real drivers do. Each
// operation gives ERROR_SUCCESS when done at once, ERROR_IO_PENDING when it
// goes on in the background, else its Win32 error code.
#include <windows.h>

#include <functional>
#include <string>

namespace velmo::win32 {

struct PortCalls {
  // CreateFileW for exclusive overlapped use and the line set up at `baud`;
  // INVALID_HANDLE_VALUE and `reason` set when refused.
  std::function<HANDLE(const std::string& path, int baud, std::string& reason)> open;
  // SetCommMask(port, 0), which ends a pending WaitCommEvent.
  std::function<void(HANDLE port)> endWaits;
  std::function<void(HANDLE port)> close;
  std::function<bool(HANDLE port, DWORD flags)> purge;  // PurgeComm
  // ClearCommError: the port's status, or why it cannot be had.
  std::function<DWORD(HANDLE port, COMSTAT& status)> status;
  std::function<DWORD(HANDLE port, DWORD* mask, OVERLAPPED* overlapped)> waitEvent;
  std::function<DWORD(HANDLE port, void* data, DWORD length, OVERLAPPED* overlapped)> read;
  std::function<DWORD(HANDLE port, const void* data, DWORD length, OVERLAPPED* overlapped)> write;
};

PortCalls RealPortCalls();

// The calls of every port device made from now on; gives back the previous
// ones. Tests set it before they make the link.
PortCalls UsePortCalls(PortCalls calls);
PortCalls CurrentPortCalls();

}  // namespace velmo::win32
