#pragma once
// What velmo-cli says about a unit's identity: the report of identify, and the
// identity column of a station's summary.
#include <string>
#include <vector>

#include "ScannerInfoBlock.h"
#include "UnitRecord.h"

namespace velmo::cli {

// Series code and verdict (with the notice a writing run would give), identity
// bytes and host number, and the version and date texts of both sectors.
std::vector<std::string> IdentityLines(const ScannerInfoBlock& block);
// The verdict in one line, for a summary: "a <128> scanner" or the notice.
std::string IdentityResult(const ScannerInfoBlock& block);
// "554e49542d303432 host 4242", "blank", or the series of a unit whose identity was not read.
std::string IdentityColumn(const RecordedIdentity& identity);

}  // namespace velmo::cli
