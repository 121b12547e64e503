#include "KnownPort.h"

#include <system_error>
#include <vector>

#include "SerialPortList.h"

namespace velmo {

std::optional<PortInfo> KnownPort(const std::string& path, const std::filesystem::path& sysfsRoot,
                                  const std::filesystem::path& devRoot) {
  std::vector<PortInfo> list;
  try {
    ListSerialPorts(list, false, sysfsRoot, devRoot);
  } catch (const PortError&) {
    return std::nullopt;
  }
  for (const PortInfo& port : list) {
    std::error_code error;
    if (port.devicePath == path || std::filesystem::equivalent(port.devicePath, path, error)) return port;
  }
  return std::nullopt;
}

}  // namespace velmo
