#pragma once
// Which processes have a device open: the busy-port message names them, and
// the simulator tells a live unit from a stale link. The one that serves a
// pseudo-terminal (holds its master side) is marked, since it holds the line
// rather than the port. Implemented where the process table can be read.
#include <string>
#include <vector>

namespace velmo {

struct DeviceHolder {
  std::string name;  // the process's command name
  long pid = 0;
  bool servesLine = false;  // holds the master side of the pseudo-terminal
};

// Every process under `procRoot` with `devicePath` (links resolved) or its
// master side open, by process number.
std::vector<DeviceHolder> FindDeviceHolders(const std::string& devicePath, const std::string& procRoot = "/proc");

}  // namespace velmo
