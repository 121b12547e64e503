/*
 * Walks the port list without the busy test and returns the first entry whose device path names
 * the same port as path.
 */
#include "KnownPort.h"

#include <vector>

#include "PortName.h"
#include "SerialPortList.h"

namespace velmo {

std::optional<PortInfo> KnownPort(const std::string& path, const std::filesystem::path& sysfsRoot,
                                  const std::filesystem::path& devRoot) {
  std::vector<PortInfo> list;
  try {
    // False: busy ports still count.
    ListSerialPorts(list, false, sysfsRoot, devRoot);
  } catch (const PortError&) {
    return std::nullopt;
  }
  for (const PortInfo& port : list) {
    if (SamePort(port.devicePath, path)) return port;
  }
  return std::nullopt;
}

}  // namespace velmo
