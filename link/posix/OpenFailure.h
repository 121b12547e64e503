#pragma once
// Why a port did not open, in the words an operator can act on: who holds a
// busy port, which group grants access to it.
#include <optional>
#include <string>

namespace velmo {

struct PortHolder {
  std::string name;  // the process's command name
  long pid = 0;
};

// The first process under `procRoot` with `devicePath` open (links resolved).
std::optional<PortHolder> FindPortHolder(const std::string& devicePath, const std::string& procRoot = "/proc");

std::string BusyText(const std::optional<PortHolder>& holder);
std::string PermissionText(const std::string& group);  // empty group: no hint
std::string UnsupportedRateText(int baud);
std::string NotSerialText(const std::string& path);
std::string ConfigurationText(const char* step, int error);

// The reason for a failed open() of `path` with the system error `error`,
// looking up the holder or the device's group where that helps.
std::string DescribeOpenFailure(int error, const std::string& path);

}  // namespace velmo
