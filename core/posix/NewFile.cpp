/*
 * Exclusive file creation, syncing a stream to disk, and replacing a target by rename, with each
 * failure reported through an error_code.
 */
#include "NewFile.h"

#include <unistd.h>

#include <cerrno>

namespace velmo {

std::FILE* CreateNewFile(const std::filesystem::path& path, std::error_code& error) {
  // Cleared so that a failure which sets no errno still reports EIO.
  errno = 0;
  // The x mode makes the open fail when the file already exists.
  std::FILE* file = std::fopen(path.c_str(), "wbx");
  if (file == nullptr) error = {errno != 0 ? errno : EIO, std::generic_category()};
  return file;
}

bool FlushToDisk(std::FILE* file, std::error_code& error) {
  // Only data the stream has already passed to the kernel is synced.
  if (::fsync(::fileno(file)) == 0) return true;
  error = {errno, std::generic_category()};
  return false;
}

ReplaceOutcome ReplaceWithNewFile(const std::filesystem::path& temporary, const std::filesystem::path& target,
                                  std::error_code& error) {
  // rename() replaces in one step or leaves the target alone.
  std::filesystem::rename(temporary, target, error);
  return error ? ReplaceOutcome::Failed : ReplaceOutcome::Replaced;
}

}  // namespace velmo
