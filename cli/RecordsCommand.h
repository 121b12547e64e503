#pragma once
// velmo-cli records: the record file as a table, or its lines for scripts.
#include <filesystem>

#include "Cli.h"
#include "CommandLine.h"

namespace velmo::cli {

int RunRecords(const CommandLine& line, const CliStreams& streams);
// The file named by --record or "records FILE", else UPGRADES.JSONL in `settingsFolder`.
std::filesystem::path RecordFileOf(const CommandLine& line, const std::filesystem::path& settingsFolder);

}  // namespace velmo::cli
