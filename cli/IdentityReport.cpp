/*
 * Turns a scanner's info block into what velmo-cli says about a unit's identity: a multi-line
 * report, a one-line verdict and a short summary column. Each function reads the identity through
 * UnitRecordCollector::IdentityOf and the verdict through SessionControl::RefusalNotice, where an
 * empty notice means the scanner is accepted. The identity bytes and the application sector are
 * reported only when the series was accepted.
 */
#include "IdentityReport.h"

#include "SessionControl.h"
#include "UnitRecordCollector.h"
#include "UnitRecordJson.h"

namespace velmo::cli {
namespace {

// A host number equal to this is printed as "unset" instead of as 65535.
constexpr std::uint16_t kHostNumberUnset = 0xFFFF;
constexpr std::string_view kAccepted = "a <128> scanner";

std::string HostNumber(const RecordedIdentity& identity) {
  return identity.hostNumber == kHostNumberUnset ? "unset" : std::to_string(identity.hostNumber);
}

std::string SectorLine(const char* name, const SectorTexts& texts) {
  return std::string(name) + " sector: version \"" + texts.version + "\", date \"" + texts.date + "\"";
}

}  // namespace

std::vector<std::string> IdentityLines(const ScannerInfoBlock& block) {
  const RecordedIdentity identity = UnitRecordCollector::IdentityOf(block);
  std::vector<std::string> lines;
  std::string series = "Series code: " + std::to_string(identity.seriesCode);
  // A refused series shows the block's version number in angle brackets. For example, version 7
  // gives " (<7>), not a <128> scanner".
  series += identity.seriesAccepted ? ", " + std::string(kAccepted)
                                    : " (<" + std::to_string(block.VersionNumber()) + ">), not a <128> scanner";
  lines.push_back(series);
  // An empty notice means a writing run would go ahead, so no line is added.
  if (const std::string notice = SessionControl::RefusalNotice(block); !notice.empty()) {
    lines.push_back("An upgrade would end with: " + notice);
  }
  if (!identity.seriesAccepted) {
    // An upgrade stops reading at the series, and so did this reading.
    lines.push_back("Identity: not read (the application sector is read only from a <128> scanner), host number " +
                    HostNumber(identity));
  } else if (identity.blank) {
    lines.push_back("Identity: blank (identity bytes all zero, host number unset)");
  } else {
    lines.push_back("Identity: " + IdentityHex(identity) + ", host number " + HostNumber(identity));
  }
  lines.push_back(SectorLine("Host", identity.texts.host));
  // The host sector is always printed. The application sector is printed only for an accepted
  // series, matching the identity line above.
  lines.push_back(identity.seriesAccepted ? SectorLine("Application", identity.texts.application)
                                          : std::string("Application sector: not read"));
  return lines;
}

std::string IdentityResult(const ScannerInfoBlock& block) {
  const std::string notice = SessionControl::RefusalNotice(block);
  return notice.empty() ? std::string(kAccepted) : notice;
}

std::string IdentityColumn(const RecordedIdentity& identity) {
  if (!identity.seriesAccepted) return "series " + std::to_string(identity.seriesCode);
  // The order matches IdentityLines, series first and then blank, so a refused unit never reads as
  // blank.
  if (identity.blank) return "blank";
  return IdentityHex(identity) + " host " + HostNumber(identity);
}

}  // namespace velmo::cli
