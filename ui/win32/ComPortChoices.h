#pragma once
// The Windows port list: COM1..COM9 always, and every other port found.
#include <optional>
#include <vector>

#include "PortChoices.h"
#include "PortInfo.h"

namespace velmo {

PortChoices ComPortChoices(const std::vector<PortInfo>& discovered, const std::optional<PortInfo>& defaultPort);

}  // namespace velmo
