#pragma once
// The serial ports of this machine and the default one among them.
#include <filesystem>
#include <optional>
#include <vector>

#include "PortError.h"
#include "PortInfo.h"

namespace velmo {

// Empties `list` and fills it with the ports found, in a stable order (by name,
// numbers compared as numbers). With `skipBusy`, ports that cannot be opened
// for reading and writing right now are left out. The roots exist for tests;
// other systems ignore them. Raises PortError when the walk itself fails.
void ListSerialPorts(std::vector<PortInfo>& list, bool skipBusy, const std::filesystem::path& sysfsRoot = "/sys",
                     const std::filesystem::path& devRoot = "/dev");

// The first USB port of `list` that can be opened now; none when there is no such port.
std::optional<PortInfo> DefaultPortOf(const std::vector<PortInfo>& list);

// The first USB port that can be opened now; none when there is no such
// port or the walk failed.
std::optional<PortInfo> FindDefaultPort(const std::filesystem::path& sysfsRoot = "/sys",
                                        const std::filesystem::path& devRoot = "/dev");

// The naming rules every discovery method ends with: an empty friendly name
// takes the port name, an empty description the friendly name, and a
// description of the form "Name (X)" is cut to "Name".
void CompletePortNames(PortInfo& port);

}  // namespace velmo
