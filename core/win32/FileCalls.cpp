#include "FileCalls.h"

namespace velmo::win32 {
namespace {

constexpr DWORD kHeldRetryMs = 50;
constexpr int kHeldTries = 20;  // about a second in all

bool IsHeld(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

}  // namespace

FileCalls RealFileCalls() {
  FileCalls calls;
  calls.replace = [](const std::filesystem::path& target, const std::filesystem::path& replacement) -> DWORD {
    // Wine's ReplaceFileW answers a name without its drive (a relative one,
    // or a Unix path) with ERROR_DIRECTORY: both go to it in full.
    std::error_code ignored;
    const std::filesystem::path fullTarget = std::filesystem::absolute(target, ignored);
    const std::filesystem::path fullReplacement = std::filesystem::absolute(replacement, ignored);
    const bool done = ::ReplaceFileW(fullTarget.c_str(), fullReplacement.c_str(), nullptr,
                                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
    return done ? 0 : ::GetLastError();
  };
  calls.move = [](const std::filesystem::path& from, const std::filesystem::path& to, bool replacing) -> DWORD {
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replacing ? MOVEFILE_REPLACE_EXISTING : 0);
    return ::MoveFileExW(from.c_str(), to.c_str(), flags) ? 0 : ::GetLastError();
  };
  calls.openForAppend = [](const std::filesystem::path& path, DWORD& error) {
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end as one piece.
    const HANDLE file =
        ::CreateFileW(path.c_str(), FILE_APPEND_DATA | FILE_READ_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    error = file == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
    return file;
  };
  calls.pause = [](DWORD milliseconds) { ::Sleep(milliseconds); };
  return calls;
}

DWORD RetryWhileHeld(const FileCalls& calls, const std::function<DWORD()>& call) {
  DWORD error = call();
  for (int tried = 1; tried < kHeldTries && IsHeld(error); ++tried) {
    calls.pause(kHeldRetryMs);
    error = call();
  }
  return error;
}

}  // namespace velmo::win32
