#include "NewFile.h"

#include <cerrno>

namespace velmo {

std::FILE* CreateNewFile(const std::filesystem::path& path, std::error_code& error) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "wbx");
  if (file == nullptr) error = {errno != 0 ? errno : EIO, std::generic_category()};
  return file;
}

bool ReplaceWithNewFile(const std::filesystem::path& temporary, const std::filesystem::path& target,
                        std::error_code& error) {
  std::filesystem::rename(temporary, target, error);
  return !error;
}

}  // namespace velmo
