#include "BuildVersion.h"

// VELMO_VERSION and VELMO_BUILD_COMMIT are defined for this file alone, so a
// new commit rebuilds one source.

namespace velmo {

std::string ReleaseText() { return std::string(VELMO_VERSION) + " (commit " + VELMO_BUILD_COMMIT + ")"; }

std::string VersionText(std::string_view program) { return std::string(program) + " " + ReleaseText() + "\n"; }

}  // namespace velmo
