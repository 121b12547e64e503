#pragma once
// What the exchange of one Start did to one selected module.
#include <cstdint>

namespace velmo {

enum class ModuleOutcome { NotReached, Written, Verified, Failed };

struct ModuleTransfer {
  std::uint8_t moduleIndex = 0;  // into the document's module table
  ModuleOutcome outcome = ModuleOutcome::NotReached;
  std::uint32_t bytesWritten = 0;  // accepted by the scanner
  std::uint32_t bytesRead = 0;     // read back and found equal
  bool operator==(const ModuleTransfer&) const = default;
};

}  // namespace velmo
