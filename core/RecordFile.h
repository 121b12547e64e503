#pragma once
// Reading the record file back: one JSON object per line, oldest first. A line
// cut short by a crash or power cut is skipped with a warning, not an error.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

struct RecordEntry {
  std::string line;       // as it stands in the file, without the line end
  nlohmann::json object;  // the parsed line
};

struct RecordReading {
  std::vector<RecordEntry> records;
  std::vector<std::string> warnings;  // one per skipped line
  std::string error;                  // not empty: the file could not be read at all
  bool Ok() const { return error.empty(); }
};

RecordReading ParseRecords(std::string_view content);
RecordReading ReadRecordFile(const std::filesystem::path& path);

}  // namespace velmo
