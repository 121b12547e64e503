#pragma once
// The record file's line format: one JSON object per unit, field names stable.
#include <nlohmann/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "UnitRecord.h"

namespace velmo {

inline constexpr std::string_view kCompletedEnding = "completed";
// The record file of the settings folder (SettingsFolder.h), for both programs.
inline constexpr std::string_view kRecordFileName = "UPGRADES.JSONL";

// One line of JSON with its '\n'.
std::string RecordLine(const UnitRecord& record);

std::string_view OperationName(Operation operation);        // "upgrade", "verify", "upgrade-verify"
std::string_view UpdateModeName(int baud);                  // "normal", "quick"
std::string_view DocumentKindName(DocumentKind kind);       // "application", "host"
std::string_view ModuleOutcomeName(ModuleOutcome outcome);  // "not-reached", "written", ...
std::string_view ExchangePointName(ExchangePoint point);    // "module-block", "closing-frame", ...
std::string IdentityHex(const RecordedIdentity& identity);
// The identity as the record's field "identity" holds it.
nlohmann::ordered_json IdentityJson(const RecordedIdentity& identity);
// A failure place as the record's field "failure" and the ended event hold it:
// the block as people count it ("block_number", from 1) beside its scanner address.
nlohmann::ordered_json FailureJson(const FailurePlace& place);
// The people's block number of a "failure" object, also of lines written
// before "block_number" existed (their "block" counts from 0); none without one.
std::optional<std::uint64_t> FailureBlockNumber(const nlohmann::json& failure);

// The ISO 8601 form of a UTC time given as seconds and milliseconds since the epoch.
std::string IsoUtc(std::int64_t secondsSinceEpoch, int milliseconds);

}  // namespace velmo
