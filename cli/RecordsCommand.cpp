/*
 * Reads the record file, filters its records by the failed-only, port and identity options, and
 * prints the matching original lines or a fixed-width table. Field and Text let every column read
 * any record without throwing on missing or oddly typed fields. When the default file cannot be
 * read, WhereLooked explains which folder the settings rule chose. Failure is returned only when
 * the file cannot be read or none of its lines is a record.
 */
#include "RecordsCommand.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

#include "ExitStatus.h"
#include "RecordFile.h"
#include "SettingsFolder.h"
#include "UnitRecordJson.h"
#include "Utf8Path.h"

namespace velmo::cli {
namespace {

using nlohmann::json;

// A field of a record that may come from another program's hand: any missing
// or mistyped field reads as empty instead of stopping the listing.
const json& Field(const json& object, std::initializer_list<const char*> path) {
  // Static so the returned reference outlives the call. It is a null json, so Text turns it into
  // an empty string.
  static const json kNothing;
  const json* at = &object;
  for (const char* key : path) {
    // Every step must be an object that holds the key. For example, if "port" is a plain string,
    // the path {"port", "path"} ends at kNothing.
    if (!at->is_object() || !at->contains(key)) return kNothing;
    at = &(*at)[key];
  }
  return *at;
}

std::string Text(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  // Any other type comes out as its JSON text: a host_number of 12 gives "12", and true gives
  // "true".
  return value.dump();
}

std::string Lower(std::string text) {
  // The cast to unsigned char matters because tolower is undefined for negative values, which
  // bytes above 0x7F become where char is signed.
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool Matches(const json& record, const CommandLine& line) {
  // Only records whose ending is exactly kCompletedEnding are dropped. A record with no ending
  // reads as "" and is kept.
  if (line.failedOnly && Text(Field(record, {"ending"})) == kCompletedEnding) return false;
  if (!line.port.empty() && Text(Field(record, {"port", "path"})) != line.port) return false;
  if (!line.identityFilter.empty()) {
    // The identity bytes are compared without regard to case, while the host number must match the
    // filter text exactly. Either match keeps the record.
    const bool identity = Lower(Text(Field(record, {"identity", "identity_bytes"}))) == Lower(line.identityFilter);
    const bool host = Text(Field(record, {"identity", "host_number"})) == line.identityFilter;
    if (!identity && !host) return false;
  }
  return true;
}

// "2026-12-13T05:41:49.007Z" as "2026-12-13 05:41:49".
std::string ShortTime(const std::string& iso) {
  // Keeps the first 19 characters, which is the date and the time to the second, dropping
  // fractions and the zone. The 'T' at index 10 becomes a space, and a shorter string passes
  // through as it is.
  std::string shown = iso.substr(0, std::min<std::size_t>(iso.size(), 19));
  if (shown.size() > 10 && shown[10] == 'T') shown[10] = ' ';
  return shown;
}

std::string IdentityColumn(const json& record) {
  const json& identity = Field(record, {"identity"});
  if (!identity.is_object()) return "-";
  // Comparing with true matches only a JSON boolean true; a string "true" or the number 1 does not
  // count.
  if (Field(identity, {"blank"}) == true) return "blank";
  return Text(Field(identity, {"identity_bytes"}));
}

std::string HostColumn(const json& record) {
  const json& host = Field(record, {"identity", "host_number"});
  // A missing host_number and an explicit null both show "-".
  return host.is_null() ? "-" : Text(host);
}

// "module 2, block 30, address 0x201D00", or the point of the exchange that is not a block.
std::string FailureText(const json& failure) {
  const std::optional<std::uint64_t> block = FailureBlockNumber(failure);
  const std::string place = Text(Field(failure, {"place"}));
  // Records of earlier versions name no place: they located module blocks only.
  if (!block || (!place.empty() && place != ExchangePointName(ExchangePoint::ModuleBlock))) return place;
  const json& address = Field(failure, {"scanner_address"});
  char where[80];
  // "%05llX" writes at least five upper-case hex digits. An address that is missing or not an
  // unsigned number shows as 0x00000, and snprintf cuts anything longer than the 80-byte buffer.
  std::snprintf(where, sizeof where, "module %s, block %llu, address 0x%05llX",
                Text(Field(failure, {"module"})).c_str(), static_cast<unsigned long long>(*block),
                address.is_number_unsigned() ? static_cast<unsigned long long>(address.get<std::uint64_t>()) : 0ULL);
  return where;
}

std::string ResultColumn(const json& record) {
  const std::string ending = Text(Field(record, {"ending"}));
  if (ending == kCompletedEnding) return ending;
  std::string result = ending;
  if (const json& failure = Field(record, {"failure"}); failure.is_object()) {
    if (const std::string where = FailureText(failure); !where.empty()) result += " (" + where + ")";
  }
  // One row per record: the lines under a message (where it failed, a changed document) stay in the JSON.
  std::string message = Text(Field(record, {"message"}));
  // find returns npos when there is no line feed, so min keeps the whole message; otherwise the
  // message is cut at the first line feed.
  message.resize(std::min(message.size(), message.find('\n')));
  return message.empty() ? result : result + ": " + message;
}

void PrintTable(const std::vector<const RecordEntry*>& shown, std::FILE* out) {
  // The header and the rows share one format so their columns line up. The widths are minimums, so
  // a longer value shifts the columns after it.
  std::fprintf(out, "%-19s  %-14s  %-14s  %-16s  %5s  %s\n", "Ended (UTC)", "Port", "Operation", "Identity", "Host",
               "Result");
  for (const RecordEntry* entry : shown) {
    const json& record = entry->object;
    std::fprintf(out, "%-19s  %-14s  %-14s  %-16s  %5s  %s\n", ShortTime(Text(Field(record, {"end"}))).c_str(),
                 Text(Field(record, {"port", "path"})).c_str(), Text(Field(record, {"operation"})).c_str(),
                 IdentityColumn(record).c_str(), HostColumn(record).c_str(), ResultColumn(record).c_str());
  }
}

// Why the default file was looked for where it was: the folder rule applied to this run.
std::string WhereLooked(const SettingsFolder::Places& places, const std::filesystem::path& folder) {
  std::string names;
  for (const std::string_view name : SettingsFolder::kOwnFiles) {
    names += (names.empty() ? "" : ", ") + std::string(name);
  }
  const std::string working = Utf8FromPath(places.workingDirectory);
  // Checked in order: with no user folder named in the environment, only the working directory was
  // ever a candidate.
  if (places.userFolder.empty()) {
    return "looked in the working directory only, as the environment names no user's folder";
  }
  if (folder == places.workingDirectory) {
    return "looked in the working directory only, as it holds one of " + names;
  }
  if (SettingsFolder::InProgramFolder(places)) {
    return "looked in the user's folder, as the working directory " + working + " is the program's own folder";
  }
  return "looked in the user's folder, as the working directory " + working + " holds none of " + names;
}

}  // namespace

std::filesystem::path RecordFileOf(const CommandLine& line, const std::filesystem::path& settingsFolder) {
  return line.recordFile ? PathFromUtf8(*line.recordFile) : settingsFolder / kRecordFileName;
}

int RunRecords(const CommandLine& line, const CliStreams& streams) {
  const SettingsFolder::Places places = SettingsFolder::OfThisProcess();
  // Reading makes no folder: the rule alone says where the records would be.
  const std::filesystem::path folder = SettingsFolder::Choose(places);
  const std::filesystem::path file = RecordFileOf(line, folder);
  const std::string shownFile = Utf8FromPath(file);
  const RecordReading reading = ReadRecordFile(file);
  if (!reading.Ok()) {
    std::fprintf(streams.err, "velmo-cli: %s: %s\n", shownFile.c_str(), reading.error.c_str());
    // The folder explanation is printed only for the default file. A file named on the command
    // line was looked for at exactly that path.
    if (!line.recordFile) {
      std::fprintf(streams.err, "velmo-cli: %s; \"velmo-cli records FILE\" reads another file\n",
                   WhereLooked(places, folder).c_str());
    }
    return kExitFailure;
  }
  // Not one line of it is a record (a document named by mistake): a warning per line would hide the cause.
  if (reading.records.empty() && !reading.warnings.empty()) {
    std::fprintf(streams.err, "velmo-cli: %s: not a records file (none of its lines is a record)\n", shownFile.c_str());
    return kExitFailure;
  }
  // These warnings name lines that are not records. The records that did parse are still listed
  // after them.
  for (const std::string& warning : reading.warnings) {
    std::fprintf(streams.err, "velmo-cli: %s: %s\n", shownFile.c_str(), warning.c_str());
  }
  std::vector<const RecordEntry*> shown;
  for (const RecordEntry& entry : reading.records) {
    if (Matches(entry.object, line)) shown.push_back(&entry);
  }
  if (line.json) {
    // Each match is printed as its stored line text, so the output has the same
    // one-record-per-line form as the file.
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
