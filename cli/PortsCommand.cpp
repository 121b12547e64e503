/*
 * Implements the "ports" command by listing the serial ports, picking the default one with
 * DefaultPortOf, and printing either one JSON line or a text table where '*' marks the default. If
 * the listing fails, the message goes to the error stream and the command returns the exit status
 * for an unavailable port.
 */
#include "PortsCommand.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "ExitStatus.h"
#include "JsonLineWriter.h"
#include "SerialPortList.h"

namespace velmo::cli {
namespace {

void WriteJson(const std::vector<PortInfo>& list, const std::optional<PortInfo>& preferred, std::FILE* out) {
  using json = nlohmann::ordered_json;
  json ports = json::array();
  for (const PortInfo& port : list) {
    // The default is matched by device path. With no default, every entry's "default" is false.
    ports.push_back({{"path", port.devicePath},
                     {"name", port.portName},
                     {"description", port.description},
                     {"usb", port.usbDevice},
                     {"usb_serial", port.serialNumber},
                     {"default", preferred && preferred->devicePath == port.devicePath}});
  }
  // ordered_json keeps the keys in the order written here rather than sorting them. A missing
  // default is written as JSON null.
  JsonLineWriter(out).Write({{"ports", ports}, {"default", preferred ? json(preferred->devicePath) : json(nullptr)}});
}

}  // namespace

int RunPorts(const CommandLine& line, const CliStreams& streams) {
  std::vector<PortInfo> list;
  try {
    ListSerialPorts(list, false, line.sysfsRoot, line.devRoot);
  } catch (const PortError& error) {
    std::fprintf(streams.err, "The serial ports could not be listed: %s\n", error.what());
    return ExitStatusFor(Ending::PortUnavailable);
  }
  // In JSON mode an empty list still gives an object with an empty "ports" array, never the "No
  // serial ports found" text.
  if (line.json) {
    WriteJson(list, DefaultPortOf(list), streams.out);
    return kExitCompleted;
  }
  if (list.empty()) {
    std::fputs("No serial ports found.\n", streams.out);
    return kExitCompleted;
  }
  const std::optional<PortInfo> preferred = DefaultPortOf(list);
  for (const PortInfo& port : list) {
    const bool isDefault = preferred && preferred->devicePath == port.devicePath;
    // "%-24s" pads the path to at least 24 columns. A longer path is not cut; it pushes the
    // description to the right.
    std::fprintf(streams.out, "%c %-24s %s%s\n", isDefault ? '*' : ' ', port.devicePath.c_str(),
                 port.description.c_str(), port.usbDevice ? "  (USB)" : "");
  }
  std::fputs(preferred ? "\n* the default port\n" : "\nNo default port: no USB serial port can be opened now.\n",
             streams.out);
  return kExitCompleted;
}

}  // namespace velmo::cli
