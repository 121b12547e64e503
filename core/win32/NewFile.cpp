// Windows: CreateFileW for wide names; ReplaceFileW because MoveFileExW fails
// on a target that another handle holds open (a reader of CONFIG.INI).
#include "NewFile.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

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

bool ReplaceWithNewFile(const std::filesystem::path& temporary, const std::filesystem::path& target,
                        std::error_code& error) {
  // Wine's ReplaceFileW "replaces" a folder of that name and reports success.
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = std::make_error_code(std::errc::is_a_directory);
    return false;
  }
  if (::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    return true;
  }
  const DWORD replaceError = ::GetLastError();
  // ReplaceFileW needs a target to replace; a first write simply moves.
  if (replaceError == ERROR_FILE_NOT_FOUND || replaceError == ERROR_PATH_NOT_FOUND) {
    if (::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    error = LastError();
    return false;
  }
  error = {static_cast<int>(replaceError), std::system_category()};
  return false;
}

}  // namespace velmo
