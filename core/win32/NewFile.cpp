// Windows: CreateFileW for wide names; ReplaceFileW because MoveFileExW fails
// on a target that another handle holds open (a reader of CONFIG.INI). A
// scanner or sync client may hold either file for a moment: the calls are
// tried again for about a second before the write counts as failed.
#include "NewFile.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "HeldFiles.h"

namespace velmo {
namespace {

std::error_code LastError() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

}  // namespace

std::FILE* CreateNewFile(const std::filesystem::path& path, std::error_code& error) {
  const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = LastError();
    return nullptr;
  }
  const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (descriptor < 0) {
    error = std::make_error_code(std::errc::too_many_files_open);
    ::CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = ::_fdopen(descriptor, "wb");
  if (file == nullptr) {
    error = std::make_error_code(std::errc::not_enough_memory);
    ::_close(descriptor);  // closes the handle too
  }
  return file;
}

bool FlushToDisk(std::FILE* file, std::error_code& error) {
  if (::FlushFileBuffers(reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file))))) return true;
  error = LastError();
  return false;
}

ReplaceOutcome ReplaceWithNewFile(const std::filesystem::path& temporary, const std::filesystem::path& target,
                                  std::error_code& error) {
  return win32::ReplaceWithNewFileUsing(win32::RealFileCalls(), temporary, target, error);
}

namespace win32 {

ReplaceOutcome ReplaceWithNewFileUsing(const FileCalls& calls, const std::filesystem::path& temporary,
                                       const std::filesystem::path& target, std::error_code& error) {
  // Wine's ReplaceFileW "replaces" a folder of that name and reports success.
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = std::make_error_code(std::errc::is_a_directory);
    return ReplaceOutcome::Failed;
  }
  DWORD failure = RetryWhileHeld(calls, [&] { return calls.replace(target, temporary); });
  if (failure == 0) return ReplaceOutcome::Replaced;
  // ReplaceFileW needs a target to replace; a first write simply moves.
  if (failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND) {
    failure = RetryWhileHeld(calls, [&] { return calls.move(temporary, target, false); });
    if (failure == 0) return ReplaceOutcome::Replaced;
    error = {static_cast<int>(failure), std::system_category()};
    return ReplaceOutcome::Failed;
  }
  // These two come after the target was moved out of the way: it may be gone,
  // and the temporary file then holds the only copy of the data.
  if (failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT || failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
    failure = RetryWhileHeld(calls, [&] { return calls.move(temporary, target, true); });
    if (failure == 0) return ReplaceOutcome::Replaced;
    error = {static_cast<int>(failure), std::system_category()};
    return ReplaceOutcome::TemporaryKept;
  }
  error = {static_cast<int>(failure), std::system_category()};
  return ReplaceOutcome::Failed;
}

}  // namespace win32
}  // namespace velmo
