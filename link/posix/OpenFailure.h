#pragma once
// Why a port did not open, in the words an operator can act on: who holds a
// busy port, which group grants access to it.
#include <string>
#include <vector>

#include "DeviceHolders.h"

namespace velmo {

// The processes under `procRoot` that hold the port itself; the one serving a
// pseudo-terminal's line (the simulator) also has it open but is not in the way.
std::vector<DeviceHolder> FindPortHolders(const std::string& devicePath, const std::string& procRoot = "/proc");

std::string BusyText(const std::vector<DeviceHolder>& holders);
std::string PermissionText(const std::string& group);  // empty group: no hint
std::string UnsupportedRateText(int baud);
std::string NotSerialText(const std::string& path);
std::string ConfigurationText(const char* step, int error);

// The reason for a failed open() of `path` with the system error `error`,
// looking up the holder or the device's group where that helps.
std::string DescribeOpenFailure(int error, const std::string& path);

}  // namespace velmo
