// Windows: the file is opened by its wide name and shared for deletion, so
// that a document or CONFIG.INI can be replaced while the tool holds it open.
#include "RegularFile.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <system_error>

namespace velmo {
namespace {

std::string SystemText(DWORD error) { return std::system_category().message(static_cast<int>(error)); }

}  // namespace

OpenedFile OpenRegularFile(const std::filesystem::path& path) {
  // Pipes and devices (CON, COM1, \\.\pipe\x) are told from the name before
  // anything is opened: opening a serial port may toggle its modem lines.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  // The same words as on other systems for the two common cases.
  if (status.type() == std::filesystem::file_type::not_found) return {nullptr, std::generic_category().message(ENOENT)};
  if (ec) return {nullptr, ec.message()};
  if (std::filesystem::is_directory(status)) return {nullptr, std::generic_category().message(EISDIR)};
  if (!std::filesystem::is_regular_file(status)) return {nullptr, "It is not a regular file"};

  const HANDLE handle =
      ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {nullptr, SystemText(::GetLastError())};
  // What was opened is checked too: the name may have changed hands meanwhile.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    return {nullptr, "It is not a regular file"};
  }
  const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) {
    ::CloseHandle(handle);
    return {nullptr, std::generic_category().message(EMFILE)};
  }
  std::FILE* file = ::_fdopen(descriptor, "rb");
  if (file == nullptr) {
    ::_close(descriptor);  // closes the handle too
    return {nullptr, std::generic_category().message(ENOMEM)};
  }
  return {file, {}};
}

std::optional<FileStamp> StampOf(std::FILE* file) {
  struct _stat64 status {};
  if (file == nullptr || ::_fstat64(::_fileno(file), &status) != 0) return std::nullopt;
  constexpr std::int64_t kNsPerSecond = 1'000'000'000;  // the system keeps whole seconds
  return FileStamp{static_cast<std::uint64_t>(status.st_size),
                   static_cast<std::int64_t>(status.st_mtime) * kNsPerSecond};
}

}  // namespace velmo
