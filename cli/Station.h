#pragma once
// Several scanners at once: one session per port, each on its own thread,
// one board on the screen, and a summary of every port at the end.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DocumentLoader.h"
#include "PortInfo.h"
#include "PortSession.h"
#include "TerminalView.h"

namespace velmo::cli {

struct StationPort {
  std::string path;
  std::optional<PortInfo> info;  // what discovery knows of it
};
using StationPorts = std::vector<StationPort>;

// Runs the plan on every port until each session has ended or Ctrl-C stopped
// them all; `remember` gets the first port's loader afterwards. Returns the
// exit status: 0 when every port completed, kExitStopped after a stop, else
// kExitStationFailed.
int RunStation(const SessionPlan& plan, const StationPorts& ports, const TerminalOutput& output,
               const std::function<void(const DocumentLoader&)>& remember);

}  // namespace velmo::cli
