#include "RecordsCommand.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "ExitStatus.h"
#include "RecordFile.h"
#include "UnitRecordJson.h"
#include "Utf8Path.h"

namespace velmo::cli {
namespace {

using nlohmann::json;

// A field of a record that may come from another program's hand: any missing
// or mistyped field reads as empty instead of stopping the listing.
const json& Field(const json& object, std::initializer_list<const char*> path) {
  static const json kNothing;
  const json* at = &object;
  for (const char* key : path) {
    if (!at->is_object() || !at->contains(key)) return kNothing;
    at = &(*at)[key];
  }
  return *at;
}

std::string Text(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump();
}

std::string Lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool Matches(const json& record, const CommandLine& line) {
  if (line.failedOnly && Text(Field(record, {"ending"})) == kCompletedEnding) return false;
  if (!line.port.empty() && Text(Field(record, {"port", "path"})) != line.port) return false;
  if (!line.identityFilter.empty()) {
    const bool identity = Lower(Text(Field(record, {"identity", "identity_bytes"}))) == Lower(line.identityFilter);
    const bool host = Text(Field(record, {"identity", "host_number"})) == line.identityFilter;
    if (!identity && !host) return false;
  }
  return true;
}

// "2026-12-13T05:41:49.007Z" as "2026-12-13 05:41:49".
std::string ShortTime(const std::string& iso) {
  std::string shown = iso.substr(0, std::min<std::size_t>(iso.size(), 19));
  if (shown.size() > 10 && shown[10] == 'T') shown[10] = ' ';
  return shown;
}

std::string IdentityColumn(const json& record) {
  const json& identity = Field(record, {"identity"});
  if (!identity.is_object()) return "-";
  if (Field(identity, {"blank"}) == true) return "blank";
  return Text(Field(identity, {"identity_bytes"}));
}

std::string HostColumn(const json& record) {
  const json& host = Field(record, {"identity", "host_number"});
  return host.is_null() ? "-" : Text(host);
}

std::string ResultColumn(const json& record) {
  const std::string ending = Text(Field(record, {"ending"}));
  if (ending == kCompletedEnding) return ending;
  std::string result = ending;
  if (const json& failure = Field(record, {"failure"}); failure.is_object()) {
    char where[80];
    std::snprintf(where, sizeof where, " (module %s, block %s, address 0x%05llX)",
                  Text(Field(failure, {"module"})).c_str(), Text(Field(failure, {"block"})).c_str(),
                  Field(failure, {"scanner_address"}).is_number_unsigned()
                      ? static_cast<unsigned long long>(Field(failure, {"scanner_address"}).get<std::uint64_t>())
                      : 0ULL);
    result += where;
  }
  // One row per record: the lines under a message (where it failed, a changed document) stay in the JSON.
  std::string message = Text(Field(record, {"message"}));
  message.resize(std::min(message.size(), message.find('\n')));
  return message.empty() ? result : result + ": " + message;
}

void PrintTable(const std::vector<const RecordEntry*>& shown, std::FILE* out) {
  std::fprintf(out, "%-19s  %-14s  %-14s  %-16s  %5s  %s\n", "Ended (UTC)", "Port", "Operation", "Identity", "Host",
               "Result");
  for (const RecordEntry* entry : shown) {
    const json& record = entry->object;
    std::fprintf(out, "%-19s  %-14s  %-14s  %-16s  %5s  %s\n", ShortTime(Text(Field(record, {"end"}))).c_str(),
                 Text(Field(record, {"port", "path"})).c_str(), Text(Field(record, {"operation"})).c_str(),
                 IdentityColumn(record).c_str(), HostColumn(record).c_str(), ResultColumn(record).c_str());
  }
}

}  // namespace

int RunRecords(const CommandLine& line, const CliStreams& streams) {
  const RecordReading reading = ReadRecordFile(PathFromUtf8(line.recordFile));
  if (!reading.Ok()) {
    std::fprintf(streams.err, "velmo-cli: %s: %s\n", line.recordFile.c_str(), reading.error.c_str());
    return kExitFailure;
  }
  for (const std::string& warning : reading.warnings) {
    std::fprintf(streams.err, "velmo-cli: %s: %s\n", line.recordFile.c_str(), warning.c_str());
  }
  std::vector<const RecordEntry*> shown;
  for (const RecordEntry& entry : reading.records) {
    if (Matches(entry.object, line)) shown.push_back(&entry);
  }
  if (line.json) {
    for (const RecordEntry* entry : shown) std::fprintf(streams.out, "%s\n", entry->line.c_str());
    return kExitCompleted;
  }
  if (shown.empty()) {
    std::fputs("No records.\n", streams.out);
    return kExitCompleted;
  }
  PrintTable(shown, streams.out);
  return kExitCompleted;
}

}  // namespace velmo::cli
