/*
 * Turns a UnitRecord into one line of the record file and names the enums that line uses.
 * RecordLine builds the object field by field through small converters, Texts, IdentityJson,
 * Module and FailureJson, and writes JSON null through OrNull for any optional part the session
 * never filled, so every key is present in every line. Because the object is an ordered_json, keys
 * come out in the order they are listed. FailureBlockNumber works the other way: it reads a
 * failure object back from a line, including lines written in the older layout.
 */
#include "UnitRecordJson.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace velmo {
namespace {

// Fields in the order a person reads a record.
using json = nlohmann::ordered_json;

// Both text sets share the same two keys, so the application and host sectors read alike in the
// record.
json Texts(const SectorTexts& texts) { return {{"version", texts.version}, {"date", texts.date}}; }

json Texts(const ScannerTexts& texts) {
  return {{"application", Texts(texts.application)}, {"host", Texts(texts.host)}};
}

}  // namespace

// "version_number" is derived from the series code: 100 plus the one-byte code, so a code of 28 is
// written as 128.
json IdentityJson(const RecordedIdentity& identity) {
  return {
      {"series_code", identity.seriesCode},
      {"version_number", 100 + identity.seriesCode},
      {"series_accepted", identity.seriesAccepted},
      {"host_number", identity.hostNumber},
      {"identity_bytes", IdentityHex(identity)},
      {"blank", identity.blank},
      {"texts", Texts(identity.texts)},
  };
}

namespace {

json Module(const RecordedModule& module) {
  return {
      {"index", module.index},
      {"id", module.id},
      {"name", module.name},
      {"target", module.target},
      {"address", module.address},
      {"length", module.length},
      {"outcome", ModuleOutcomeName(module.outcome)},
  };
}

// Gives JSON null for an empty optional instead of leaving the key out, so readers can count on
// every field being present.
template <typename T, typename Convert>
json OrNull(const std::optional<T>& value, Convert convert) {
  return value ? convert(*value) : json(nullptr);
}

// Whole milliseconds: more would only be noise in a record read by people.
double Rounded(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

}  // namespace

// A record counts as completed only when its ending is exactly "completed". Any other name,
// including an empty one, does not count.
bool UnitRecord::Completed() const { return ending == kCompletedEnding; }

// Falls back to "unknown" for a value that matches no enumerator, such as one cast from a stray
// integer.
std::string_view OperationName(Operation operation) {
  switch (operation) {
    case Operation::UpgradeVerify: return "upgrade-verify";
    case Operation::Upgrade: return "upgrade";
    case Operation::Verify: return "verify";
  }
  return "unknown";
}

std::string_view DocumentKindName(DocumentKind kind) { return kind == DocumentKind::Host ? "host" : "application"; }

// The mode is decided by the baud rate alone: 115200 or higher is "quick", so 57600 is "normal".
std::string_view UpdateModeName(int baud) { return baud >= 115200 ? "quick" : "normal"; }

std::string_view ModuleOutcomeName(ModuleOutcome outcome) {
  switch (outcome) {
    case ModuleOutcome::NotReached: return "not-reached";
    case ModuleOutcome::Written: return "written";
    case ModuleOutcome::Verified: return "verified";
    case ModuleOutcome::Failed: return "failed";
  }
  return "unknown";
}

std::string_view ExchangePointName(ExchangePoint point) {
  switch (point) {
    case ExchangePoint::Handshake: return "handshake";
    case ExchangePoint::Identification: return "identification";
    case ExchangePoint::ModuleBlock: return "module-block";
    case ExchangePoint::ClosingFrame: return "closing-frame";
  }
  return "unknown";
}

// Places other than a module block still carry all six keys, set to null, so every failure object
// has the same shape.
json FailureJson(const FailurePlace& place) {
  if (place.point != ExchangePoint::ModuleBlock) {
    return {{"place", ExchangePointName(place.point)},
            {"module", nullptr},
            {"block_number", nullptr},
            {"blocks", nullptr},
            {"scanner_address", nullptr},
            {"differing_address", nullptr}};
  }
  return {{"place", ExchangePointName(place.point)},
          {"module", place.moduleIndex},
          {"block_number", place.BlockNumber()},
          {"blocks", place.blocks},
          {"scanner_address", place.address},
          {"differing_address", place.differingAddress ? json(*place.differingAddress) : json(nullptr)}};
}

// "block_number" wins when both keys are present. A negative, fractional or text value fails
// is_number_unsigned and counts as absent. An old line's {"block": 4} gives 5.
std::optional<std::uint64_t> FailureBlockNumber(const nlohmann::json& failure) {
  if (!failure.is_object()) return std::nullopt;
  if (const auto number = failure.find("block_number"); number != failure.end() && number->is_number_unsigned()) {
    return number->get<std::uint64_t>();
  }
  if (const auto index = failure.find("block"); index != failure.end() && index->is_number_unsigned()) {
    return index->get<std::uint64_t>() + 1;
  }
  return std::nullopt;
}

// Each of the eight bytes becomes two lower-case digits, so the result is always 16 characters.
// The pair buffer holds two digits and the terminator.
std::string IdentityHex(const RecordedIdentity& identity) {
  std::string hex;
  for (const std::uint8_t byte : identity.identityBytes) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  return hex;
}

// floor to days rounds toward the past, so a time before the epoch still gets a positive time of
// day. For example, 90061 seconds with 5 ms gives 1970-01-02T01:01:01.005Z.
std::string IsoUtc(std::int64_t secondsSinceEpoch, int milliseconds) {
  using namespace std::chrono;
  const sys_seconds time{seconds{secondsSinceEpoch}};
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{time - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()), milliseconds);
  return text;
}

std::string RecordLine(const UnitRecord& record) {
  const RecordedDocument& document = record.document;
  json modules = json::array();
  for (const RecordedModule& module : record.modules) modules.push_back(Module(module));
  // Durations go through Rounded, so 1.23456 s is written as 1.235.
  const json line = {
      {"start", record.startTime},
      {"end", record.endTime},
      {"program", record.program},
      {"program_version", record.programVersion},
      {"port", {{"path", record.port}, {"adapter", record.adapter}, {"usb_serial", record.usbSerial}}},
      {"operation", OperationName(record.operation)},
      {"update_mode", UpdateModeName(record.baud)},
      {"baud", record.baud},
      {"document",
       {{"path", document.path},
        {"size", document.size},
        {"sha256", document.sha256},
        {"kind", DocumentKindName(document.kind)},
        {"date", document.date},
        {"version", document.version}}},
      {"identity", OrNull(record.identity, [](const RecordedIdentity& i) { return IdentityJson(i); })},
      {"texts_at_end", OrNull(record.textsAtEnd, [](const ScannerTexts& t) { return Texts(t); })},
      {"modules", modules},
      {"ending", record.ending},
      {"message", record.message},
      {"failure", OrNull(record.failure, [](const FailurePlace& f) { return FailureJson(f); })},
      {"bytes_written", record.bytesWritten},
      {"bytes_read", record.bytesRead},
      {"duration_s", Rounded(record.durationSeconds)},
      {"transfer_s", Rounded(record.transferSeconds)},
  };
  // Texts are UTF-8 already; a stray byte must not cost the whole record.
  return line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace velmo
