#include "RegularFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace velmo {

OpenedFile OpenRegularFile(const std::filesystem::path& path) {
  // Named pipes and devices (CON, COM1) are not files in the directory, so the
  // kind can be told from the name before anything is opened.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  // The same words as on other systems for the two common cases.
  if (status.type() == std::filesystem::file_type::not_found) return {nullptr, std::generic_category().message(ENOENT)};
  if (ec) return {nullptr, ec.message()};
  if (std::filesystem::is_directory(status)) return {nullptr, std::generic_category().message(EISDIR)};
  if (!std::filesystem::is_regular_file(status)) return {nullptr, "It is not a regular file"};
  std::FILE* file = ::_wfopen(path.c_str(), L"rb");
  if (file == nullptr) return {nullptr, std::generic_category().message(errno)};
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
