#include "UserConfigFolder.h"

#include <cstdlib>

namespace velmo {

std::filesystem::path UserConfigFolder() {
  const char* appData = std::getenv("APPDATA");
  if (appData == nullptr || *appData == '\0') return {};
  return std::filesystem::path(appData) / "velmo";
}

}  // namespace velmo
