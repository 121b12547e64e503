#include <algorithm>

#include "ComPortChoices.h"
#include "PortDiscovery.h"
#include "SerialPortList.h"

namespace velmo {
namespace {

constexpr int kComCount = 9;  // the list always offers COM1..COM9, found or not

// What the link opens: the COM name where there is one.
std::string PathOf(const PortInfo& port) { return port.portName.empty() ? port.devicePath : port.portName; }

std::string LabelOf(const PortInfo& port) {
  const std::string path = PathOf(port);
  return port.description.empty() || port.description == path ? path : path + "  " + port.description;
}

}  // namespace

PortChoices ComPortChoices(const std::vector<PortInfo>& discovered, const std::optional<PortInfo>& defaultPort) {
  PortChoices choices;
  for (int n = 1; n <= kComCount; ++n) {
    const std::string name = "COM" + std::to_string(n);
    choices.entries.push_back({name, name});
  }
  for (const PortInfo& port : discovered) {
    const std::string path = PathOf(port);
    // USB adapters often get COM10 and above, which the fixed list lacks.
    const auto same = std::ranges::find(choices.entries, path, &PortChoice::path);
    if (same == choices.entries.end()) {
      choices.entries.push_back({path, LabelOf(port)});
    } else {
      same->label = LabelOf(port);
    }
  }
  if (defaultPort) choices.defaultPath = PathOf(*defaultPort);
  choices.typedPathsCount = true;
  return choices;
}

std::string PortPathOf(const PortChoices& choices, const std::string& editText) {
  const std::size_t first = editText.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const std::string typed = editText.substr(first, editText.find_last_not_of(" \t") - first + 1);
  const auto labelled = std::ranges::find(choices.entries, typed, &PortChoice::label);
  if (labelled != choices.entries.end()) return labelled->path;
  const std::string key = ports::PortKey(typed);
  const auto named =
      std::ranges::find_if(choices.entries, [&](const PortChoice& entry) { return ports::PortKey(entry.path) == key; });
  return named != choices.entries.end() ? named->path : typed;
}

PortChoices DiscoverPortChoices() {
  std::vector<PortInfo> ports;
  try {
    ListSerialPorts(ports, false);
  } catch (const PortError&) {
    // No list and no default: the fixed names are still offered.
    ports.clear();
  }
  return ComPortChoices(ports, DefaultPortOf(ports));
}

}  // namespace velmo
