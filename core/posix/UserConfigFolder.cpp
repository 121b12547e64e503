#include "UserConfigFolder.h"

#include <cstdlib>

namespace velmo {
namespace {

constexpr const char* kFolderName = "velmo";

// Only an absolute path counts: a relative one would move with the working directory.
std::filesystem::path AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return {};
  std::filesystem::path path(value);
  return path.is_absolute() ? path : std::filesystem::path();
}

}  // namespace

std::filesystem::path UserConfigFolder() {
  if (auto base = AbsoluteFromEnvironment("XDG_CONFIG_HOME"); !base.empty()) return base / kFolderName;
  if (auto home = AbsoluteFromEnvironment("HOME"); !home.empty()) return home / ".config" / kFolderName;
  return {};
}

}  // namespace velmo
