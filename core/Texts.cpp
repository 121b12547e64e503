/*
 * Builds the shared display texts. Names come from fixed tables or switches, and messages that
 * embed a number are filled through one printf helper.
 */
#include "Texts.h"

#include <array>
#include <cstdio>

namespace velmo::texts {
namespace {

constexpr std::array<std::string_view, 3> kOperationNames = {"Upgrade+Verify", "Upgrade", "Verify"};

std::string ThreeDigits(const char* format, int value) {
  // snprintf cuts any output longer than 255 characters, which is enough for the longest format
  // here plus an int.
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

std::string_view OperationName(unsigned operation) {
  // Index 0 is "Upgrade+Verify", 1 "Upgrade" and 2 "Verify"; 3 and above give an empty view.
  return operation < kOperationNames.size() ? kOperationNames[operation] : std::string_view{};
}

std::string_view PhaseName(PhaseCode code) {
  switch (code) {
    case PhaseCode::Write: return "Upgrade";
    case PhaseCode::ReadBack: return "Verify";
    case PhaseCode::Backup: return "Backup";
    case PhaseCode::Restore: return "Restore";
    case PhaseCode::Erase: return "Erasure";
  }
  return {};  // a code the unit does not use leaves the field as it is
}

std::string UnableToOpen(std::string_view path) { return "Unable to open the document:" + std::string(path); }

std::string UnableToOpen(std::string_view path, std::string_view reason) {
  std::string text = UnableToOpen(path);
  if (!reason.empty()) text += "\n" + std::string(reason);
  return text;
}

std::string ForeignDocument(std::string_view path) {
  return std::string(path) + " It isn't <V2.7> ZEF RQ auto scanner <128> updating program！";
}

std::string OtherVersion(int versionNumber) {
  // %3i pads to three places, so version 5 reads "<  5>".
  return std::string(kNotSeries128) + ThreeDigits("This is <%3i>version ZEF auto scanner.！", versionNumber);
}

std::string OldBoard(int versionNumber) {
  return ThreeDigits(
      "This is <%3i>version RQ main board. Please send the main board to ZEF auto company for updating to "
      "<128> version.",
      versionNumber);
}

std::string OperationComplete(unsigned operation) {
  // No space is inserted: operation 1 gives "Upgradeoperation complete!".
  return std::string(OperationName(operation)) + std::string(kOperationComplete);
}

// Zero-padded to three digits, so 7 gives "007%" and 100 gives "100%".
std::string Percent(unsigned percent) { return ThreeDigits("%03i%%", static_cast<int>(percent)); }

}  // namespace velmo::texts
