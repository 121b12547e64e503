/*
 * Maps command codes to names and back through one table of the seven commands, so Name and Find
 * always agree. Find reads the text as a decimal code only when all of it is digits. Otherwise it
 * compares the text with each name, ignoring case.
 */
#include "CommandNames.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace velmo {
namespace {

struct Named {
  Command command;
  std::string_view name;
};

constexpr Named kCommands[] = {
    {Command::SelectTarget, "SelectTarget"}, {Command::SetAddress, "SetAddress"}, {Command::WriteBlock, "WriteBlock"},
    {Command::EndWrite, "EndWrite"},         {Command::ReadBlock, "ReadBlock"},   {Command::EndVerify, "EndVerify"},
    {Command::Control, "Control"},
};

// ranges::equal with two ranges also compares their lengths, so a prefix such as "Select" never
// matches.
bool SameLetters(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

// A linear search of the table. A code found in no entry gives "?".
std::string_view CommandNames::Name(std::uint8_t code) {
  for (const Named& named : kCommands) {
    if (static_cast<std::uint8_t>(named.command) == code) return named.name;
  }
  return "?";
}

std::optional<Command> CommandNames::Find(std::string_view nameOrCode) {
  unsigned code = 0;
  const auto [end, error] = std::from_chars(nameOrCode.data(), nameOrCode.data() + nameOrCode.size(), code);
  // The text must be consumed whole: "07" means 7, while "3x" falls through to the name comparison
  // and finds nothing.
  const bool numeric = error == std::errc() && end == nameOrCode.data() + nameOrCode.size();
  for (const Named& named : kCommands) {
    if (numeric ? static_cast<unsigned>(named.command) == code : SameLetters(named.name, nameOrCode)) {
      return named.command;
    }
  }
  return std::nullopt;
}

}  // namespace velmo
