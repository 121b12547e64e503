#pragma once
// velmo-cli records: the record file as a table, or its lines for scripts.
#include "Cli.h"
#include "CommandLine.h"

namespace velmo::cli {

int RunRecords(const CommandLine& line, const CliStreams& streams);

}  // namespace velmo::cli
