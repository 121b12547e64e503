#pragma once
#include "Cli.h"
#include "CommandLine.h"

namespace velmo::cli {

// "ports": the serial ports with their descriptions; * marks the default.
int RunPorts(const CommandLine& line, const CliStreams& streams);

}  // namespace velmo::cli
