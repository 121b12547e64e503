#pragma once
#include "Cli.h"
#include "CommandLine.h"

namespace velmo::cli {

// upgrade, verify, upgrade-verify: one session against the scanner.
int RunOperation(const CommandLine& line, const CliStreams& streams);

}  // namespace velmo::cli
