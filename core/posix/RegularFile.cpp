/*
 * Opens a path for reading only when what was actually opened is a regular file, and reads a size
 * and nanosecond modification stamp from an open stream. Each failure returns a null file with
 * readable text and closes any descriptor it opened.
 */
#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace velmo {
namespace {

std::string SystemText(int error) { return std::generic_category().message(error); }

std::string NotRegular(mode_t mode) {
  if (S_ISDIR(mode)) return SystemText(EISDIR);
  if (S_ISFIFO(mode)) return "It is a pipe (FIFO), not a regular file";
  if (S_ISSOCK(mode)) return "It is a socket, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "It is a device, not a regular file";
  return "It is not a regular file";
}

}  // namespace

OpenedFile OpenRegularFile(const std::filesystem::path& path) {
  // Non-blocking, so that opening a FIFO without a writer returns at once;
  // the kind is then checked on what was opened, not on the name.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {nullptr, SystemText(errno)};
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    // errno is saved first because close may overwrite it.
    const int error = errno;
    ::close(fd);
    return {nullptr, SystemText(error)};
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    return {nullptr, NotRegular(status.st_mode)};
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // Non-blocking mode was only for the open; it is cleared so that later reads wait for data as
  // usual.
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd);
    return {nullptr, SystemText(error)};
  }
  // On success the stream owns the descriptor, so from then on it is closed through the stream.
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    return {nullptr, SystemText(error)};
  }
  return {file, {}};
}

std::optional<FileStamp> StampOf(std::FILE* file) {
  struct stat status {};
  if (file == nullptr || ::fstat(::fileno(file), &status) != 0) return std::nullopt;
  constexpr std::int64_t kNsPerSecond = 1'000'000'000;
  // Seconds and nanoseconds fold into one count: 2 s and 500 ns give 2000000500.
  return FileStamp{static_cast<std::uint64_t>(status.st_size),
                   static_cast<std::int64_t>(status.st_mtim.tv_sec) * kNsPerSecond + status.st_mtim.tv_nsec};
}

}  // namespace velmo
