#pragma once
#include "Cli.h"
#include "CommandLine.h"

namespace velmo::cli {

// upgrade, verify, upgrade-verify and identify: one session per port named.
int RunOperation(const CommandLine& line, const CliStreams& streams);

}  // namespace velmo::cli
