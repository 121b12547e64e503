// Windows tells no one which process holds a COM port: only the kernel's
// handle table knows, and reading it needs undocumented calls and, for other
// users' processes, administrator rights. The busy-port message there gives
// the system's reason alone; this list is always empty.
#include "DeviceHolders.h"

namespace velmo {

std::vector<DeviceHolder> FindDeviceHolders(const std::string&, const std::string&) { return {}; }

}  // namespace velmo
