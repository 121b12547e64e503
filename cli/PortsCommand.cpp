#include "PortsCommand.h"

#include <vector>

#include "ExitStatus.h"
#include "SerialPortList.h"

namespace velmo::cli {

int RunPorts(const CommandLine& line, const CliStreams& streams) {
  std::vector<PortInfo> list;
  try {
    ListSerialPorts(list, false, line.sysfsRoot, line.devRoot);
  } catch (const PortError& error) {
    std::fprintf(streams.err, "The serial ports could not be listed: %s\n", error.what());
    return ExitStatusFor(Ending::PortUnavailable);
  }
  if (list.empty()) {
    std::fputs("No serial ports found.\n", streams.out);
    return kExitCompleted;
  }
  const std::optional<PortInfo> preferred = DefaultPortOf(list);
  for (const PortInfo& port : list) {
    const bool isDefault = preferred && preferred->devicePath == port.devicePath;
    std::fprintf(streams.out, "%c %-24s %s%s\n", isDefault ? '*' : ' ', port.devicePath.c_str(),
                 port.description.c_str(), port.usbDevice ? "  (USB)" : "");
  }
  std::fputs(preferred ? "\n* the default port\n" : "\nNo default port: no USB serial port can be opened now.\n",
             streams.out);
  return kExitCompleted;
}

}  // namespace velmo::cli
