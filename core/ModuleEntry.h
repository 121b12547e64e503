#pragma once
#include <cstdint>
#include <string>

namespace velmo {

// One module of a loaded upgrade document.
struct ModuleEntry {
  std::uint8_t target = 1;    // target memory in the scanner, 1 or 2
  std::uint32_t id = 0;       // the directory entry's id, 0..65535
  std::uint32_t offset = 0;   // file offset of the module's data
  std::uint32_t length = 0;   // bytes of data
  std::uint32_t address = 0;  // start address in the target memory
  std::string name;           // raw bytes up to the terminating zero, at most 99

  bool operator==(const ModuleEntry&) const = default;
};

}  // namespace velmo
