#pragma once
// How velmo-cli keeps the record of each unit it upgrades or verifies.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "PortInfo.h"
#include "RecordingView.h"

namespace velmo::cli {

// What discovery knows of the port at `path` (also reached through a link), if anything.
std::optional<PortInfo> KnownPort(const std::string& path, const std::filesystem::path& sysfsRoot,
                                  const std::filesystem::path& devRoot);

// Appends each record to `file`; a record that cannot be kept is said on `err`.
RecordingView::RecordWriter RecordWriterFor(const std::filesystem::path& file, std::FILE* err);

}  // namespace velmo::cli
