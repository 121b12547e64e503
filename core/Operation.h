#pragma once
#include <cstdint>

namespace velmo {

// Index into the operation table; the same number everywhere.
enum class Operation : unsigned { UpgradeVerify = 0, Upgrade = 1, Verify = 2 };

enum class DocumentKind : std::uint8_t {
  Application = 0x85,
  Host = 0x58,  // "X"
};

}  // namespace velmo
