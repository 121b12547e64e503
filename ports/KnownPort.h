#pragma once
// What discovery knows of one port a session opens, for the unit's record.
#include <filesystem>
#include <optional>
#include <string>

#include "PortInfo.h"

namespace velmo {

// The discovered port that `path` names in any of its spellings, or none.
// Never throws: a failed walk only means the record names the port by its path.
std::optional<PortInfo> KnownPort(const std::string& path, const std::filesystem::path& sysfsRoot = "/sys",
                                  const std::filesystem::path& devRoot = "/dev");

}  // namespace velmo
