#include "PortChoices.h"

#include "SerialPortList.h"

namespace velmo {

PortChoices DiscoverPortChoices() {
  PortChoices choices;
  choices.typedPathsCount = true;
  try {
    std::vector<PortInfo> ports;
    ListSerialPorts(ports, false);
    for (const PortInfo& port : ports) {
      std::string label = port.devicePath;
      if (!port.description.empty()) label += "  " + port.description;
      choices.entries.push_back({port.devicePath, label});
    }
    if (const auto port = DefaultPortOf(ports)) choices.defaultPath = port->devicePath;
  } catch (const PortError&) {
    // No list and no default: the operator types the port's path.
  }
  return choices;
}

}  // namespace velmo
