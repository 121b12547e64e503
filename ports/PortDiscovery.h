#pragma once
// What each operating system provides to the port list, one file per OS.
#include <filesystem>
#include <string>
#include <vector>

#include "PortInfo.h"

namespace velmo::ports {

// The ports as the system reports them, before the busy test and the naming rules.
std::vector<PortInfo> DiscoverPorts(const std::filesystem::path& sysfsRoot, const std::filesystem::path& devRoot);

// Port names in the order a technician expects: ttyUSB2 before ttyUSB10, COM9 before COM12.
bool NaturalLess(const std::string& a, const std::string& b);

// One spelling for all the names of a port, found without touching the device.
std::string PortKey(const std::string& name);

// True when the port can be opened for reading and writing right now.
bool CanOpenPort(const std::string& devicePath);

}  // namespace velmo::ports
