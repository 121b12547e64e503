#pragma once
// The Windows port list: COM1..COM9 always, and every other port found; a
// typed port name counts too.
#include <optional>
#include <string>
#include <vector>

#include "PortChoices.h"
#include "PortInfo.h"

namespace velmo {

PortChoices ComPortChoices(const std::vector<PortInfo>& discovered, const std::optional<PortInfo>& defaultPort);

// What Start opens for the text of the list's edit part: the entry that text
// names, by its label or by its port in any spelling ("com3", "\\.\COM3"),
// else the name as typed. The link opens every COM name through the device
// namespace, so a typed "COM12" reaches the port as an entry's does.
std::string PortPathOf(const PortChoices& choices, const std::string& editText);

}  // namespace velmo
