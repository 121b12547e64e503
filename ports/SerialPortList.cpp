#include "SerialPortList.h"

#include <algorithm>

#include "PortDiscovery.h"

namespace velmo {

void CompletePortNames(PortInfo& port) {
  if (port.friendlyName.empty()) port.friendlyName = port.portName;
  if (port.description.empty()) port.description = port.friendlyName;
  // "USB Serial Port (COM4)" describes the device as "USB Serial Port".
  const auto open = port.description.find(" (");
  const auto close = port.description.find(')');
  if (open != std::string::npos && open > 0 && close == port.description.size() - 1) {
    port.description.resize(open);
  }
}

void ListSerialPorts(std::vector<PortInfo>& list, bool skipBusy, const std::filesystem::path& sysfsRoot,
                     const std::filesystem::path& devRoot) {
  list.clear();
  list = ports::DiscoverPorts(sysfsRoot, devRoot);
  if (skipBusy) {
    std::erase_if(list, [](const PortInfo& port) { return !ports::CanOpenPort(port.devicePath); });
  }
  for (PortInfo& port : list) CompletePortNames(port);
}

std::optional<PortInfo> DefaultPortOf(const std::vector<PortInfo>& list) {
  // Only USB ports are tried: opening a port may toggle its modem lines.
  const auto usb = std::ranges::find_if(
      list, [](const PortInfo& port) { return port.usbDevice && ports::CanOpenPort(port.devicePath); });
  if (usb == list.end()) return std::nullopt;
  return *usb;
}

std::optional<PortInfo> FindDefaultPort(const std::filesystem::path& sysfsRoot, const std::filesystem::path& devRoot) {
  std::vector<PortInfo> list;
  try {
    ListSerialPorts(list, false, sysfsRoot, devRoot);
  } catch (const PortError&) {
    // Without a list there is no default; the operator names the port.
    return std::nullopt;
  }
  return DefaultPortOf(list);
}

}  // namespace velmo
