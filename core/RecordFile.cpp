/*
 * Reads a record file whole into memory in 64 KiB chunks, then splits it at line ends and parses
 * each line as JSON. Lines holding only spaces, tabs or carriage returns are passed over without a
 * warning but still counted. Lines that do not parse, or parse to something other than an object,
 * are dropped with a warning naming their 1-based line number. The rest are kept in file order
 * with their text. A failed open or read fills only error.
 */
#include "RecordFile.h"

#include <cstdio>
#include <memory>

#include "RegularFile.h"

namespace velmo {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

std::string SkipWarning(std::size_t lineNumber, bool lastWithoutEnd) {
  return "line " + std::to_string(lineNumber) +
         (lastWithoutEnd ? " was cut short (a crash or power cut while it was written); skipped"
                         : " is not a whole record (cut short earlier, or damaged); skipped");
}

}  // namespace

RecordReading ParseRecords(std::string_view content) {
  RecordReading reading;
  std::size_t lineNumber = 0;
  while (!content.empty()) {
    ++lineNumber;
    const std::size_t end = content.find('\n');
    const bool hasEnd = end != std::string_view::npos;
    const std::string_view line = content.substr(0, end);
    content.remove_prefix(hasEnd ? end + 1 : content.size());
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    if (object.is_discarded() || !object.is_object()) {
      // The writer adds the line end in the same write as the rest, so a line
      // without one is the last record torn by a crash.
      reading.warnings.push_back(SkipWarning(lineNumber, !hasEnd));
      continue;
    }
    reading.records.push_back({std::string(line), std::move(object)});
  }
  return reading;
}

RecordReading ReadRecordFile(const std::filesystem::path& path) {
  const OpenedFile opened = OpenRegularFile(path);
  if (!opened.file) return {{}, {}, opened.reason};
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(opened.file, &std::fclose);
  std::string content;
  std::string chunk(kReadChunk, '\0');
  for (;;) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
    content.append(chunk, 0, got);
    if (got < chunk.size()) break;
  }
  if (std::ferror(file.get())) return {{}, {}, "the file could not be read to its end"};
  return ParseRecords(content);
}

}  // namespace velmo
