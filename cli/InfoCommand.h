#pragma once
#include "Cli.h"
#include "CommandLine.h"

namespace velmo::cli {

// "info DOCUMENT": the header and the module table, or the loader's refusal.
int RunInfo(const CommandLine& line, const CliStreams& streams);

}  // namespace velmo::cli
