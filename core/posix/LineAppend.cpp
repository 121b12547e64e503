#include "LineAppend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace velmo {
namespace {

constexpr mode_t kNewFileMode = 0644;

std::string SystemText(int error) { return std::generic_category().message(error); }

// A torn last line has no line end; a line glued to it would be lost with it.
bool EndsTorn(int fd, off_t size) {
  char last = '\n';
  return size > 0 && ::pread(fd, &last, 1, size - 1) == 1 && last != '\n';
}

}  // namespace

AppendResult AppendLine(const std::filesystem::path& path, std::string_view line) {
  // Non-blocking open: a pipe of that name must not hold the session's end up.
  const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, kNewFileMode);
  if (fd < 0) return {false, SystemText(errno)};
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const int error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return {false, error == EISDIR ? SystemText(error) : "It is not a regular file"};
  }
  std::string bytes = EndsTorn(fd, status.st_size) ? "\n" : "";
  bytes += line;
  // One write(): O_APPEND places it at the end as one piece, whoever else appends.
  ssize_t written;
  do {
    written = ::write(fd, bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  AppendResult result{true, {}};
  if (written < 0) {
    result = {false, SystemText(errno)};
  } else if (static_cast<std::size_t>(written) != bytes.size()) {
    // Writing the rest separately could interleave with another writer.
    result = {false, "only part of the line was written (the disk may be full)"};
  } else if (::fsync(fd) != 0) {
    result = {false, SystemText(errno)};
  }
  if (::close(fd) != 0 && result.ok) result = {false, SystemText(errno)};
  return result;
}

}  // namespace velmo
