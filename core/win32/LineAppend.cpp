#include "LineAppend.h"

#include <windows.h>

#include <string>
#include <system_error>

#include "HeldFiles.h"
#include "SystemErrorText.h"

namespace velmo {
namespace {

std::string SystemText(DWORD error) { return SystemErrorText(error); }

// A torn last line has no line end; a line glued to it would be lost with it.
bool EndsTorn(HANDLE file) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) || size.QuadPart == 0) return false;
  OVERLAPPED at{};
  const ULONGLONG last = static_cast<ULONGLONG>(size.QuadPart - 1);
  at.Offset = static_cast<DWORD>(last);
  at.OffsetHigh = static_cast<DWORD>(last >> 32);
  char byte = '\n';
  DWORD got = 0;
  return ReadFile(file, &byte, 1, &got, &at) && got == 1 && byte != '\n';
}

// Writers hold the whole file while they look at its end and append: Wine
// does not make FILE_APPEND_DATA writes atomic, and the torn-line check must
// see the end that the write goes to.
class WholeFileLock {
 public:
  explicit WholeFileLock(HANDLE file) : file_(file) {
    locked_ = LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole_) != 0;
  }
  ~WholeFileLock() {
    if (locked_) UnlockFileEx(file_, 0, MAXDWORD, MAXDWORD, &whole_);
  }
  WholeFileLock(const WholeFileLock&) = delete;
  WholeFileLock& operator=(const WholeFileLock&) = delete;
  bool Locked() const { return locked_; }

 private:
  HANDLE file_;
  OVERLAPPED whole_{};
  bool locked_ = false;
};

AppendResult WriteAtEnd(HANDLE file, std::string_view line) {
  std::string bytes = EndsTorn(file) ? "\n" : "";
  bytes += line;
  DWORD written = 0;
  AppendResult result{true, {}};
  if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
    result = {false, SystemText(GetLastError())};
  } else if (written != bytes.size()) {
    result = {false, "only part of the line was written (the disk may be full)"};
  } else if (!FlushFileBuffers(file)) {
    result = {false, SystemText(GetLastError())};
  }
  return result;
}

}  // namespace

AppendResult AppendLine(const std::filesystem::path& path, std::string_view line) {
  return win32::AppendLineUsing(win32::RealFileCalls(), path, line);
}

namespace win32 {

AppendResult AppendLineUsing(const FileCalls& calls, const std::filesystem::path& path, std::string_view line) {
  HANDLE file = INVALID_HANDLE_VALUE;
  const DWORD refused = RetryWhileHeld(calls, [&] {
    DWORD error = 0;
    file = calls.openForAppend(path, error);
    return error;
  });
  if (file == INVALID_HANDLE_VALUE) return {false, SystemText(refused)};
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return {false, "It is not a regular file"};
  }
  AppendResult result{true, {}};
  {
    const WholeFileLock lock(file);
    if (!lock.Locked()) {
      result = {false, SystemText(GetLastError())};
    } else {
      result = WriteAtEnd(file, line);
    }
  }
  CloseHandle(file);
  return result;
}

}  // namespace win32
}  // namespace velmo
