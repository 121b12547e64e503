#include "BuildVersion.h"

// VELMO_VERSION and VELMO_BUILD_COMMIT are defined for this file alone, so a
// new commit rebuilds one source.

namespace velmo {

std::string VersionText(std::string_view program) {
  return std::string(program) + " " + VELMO_VERSION + " (commit " + VELMO_BUILD_COMMIT + ")\n";
}

}  // namespace velmo
