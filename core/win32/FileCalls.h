#pragma once
// The file system calls that another program's handle can make fail for a
// moment (an antivirus scanner, a sync client or the indexer holding the
// file), as a table: the real one asks Windows, tests hand in a file system
// that holds, refuses and fails. Each call gives 0 or its Win32 error code.
#include <windows.h>

#include <filesystem>
#include <functional>

namespace velmo::win32 {

struct FileCalls {
  // ReplaceFileW without a backup: `replacement` takes the place of `target`.
  std::function<DWORD(const std::filesystem::path& target, const std::filesystem::path& replacement)> replace;
  // MoveFileExW with MOVEFILE_WRITE_THROUGH, and MOVEFILE_REPLACE_EXISTING when `replacing`.
  std::function<DWORD(const std::filesystem::path& from, const std::filesystem::path& to, bool replacing)> move;
  // CreateFileW of a shared log file for appending; INVALID_HANDLE_VALUE and `error` set when refused.
  std::function<HANDLE(const std::filesystem::path& path, DWORD& error)> openForAppend;
  // Between two tries of a call that met a held file.
  std::function<void(DWORD milliseconds)> pause;
};

FileCalls RealFileCalls();

// Runs `call` again while the file is held by another handle (a sharing or
// lock violation, or access denied, as a scanner's open file gives), for about
// a second; its last result.
DWORD RetryWhileHeld(const FileCalls& calls, const std::function<DWORD()>& call);

}  // namespace velmo::win32
