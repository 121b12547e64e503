#pragma once
// Names of the request commands, for options and traces.
#include <cstdint>
#include <optional>
#include <string_view>

#include "Protocol.h"

namespace velmo {

class CommandNames {
 public:
  // "SelectTarget" ...; "?" for a code that is no command.
  static std::string_view Name(std::uint8_t code);
  // By name, case-insensitive, or by its code in decimal.
  static std::optional<Command> Find(std::string_view nameOrCode);
};

}  // namespace velmo
