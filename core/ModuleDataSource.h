#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace velmo {

// Where the session reads module data from while it runs: positioned once per
// module, then read on sequentially block by block.
class ModuleDataSource {
 public:
  virtual ~ModuleDataSource() = default;
  virtual bool Seek(std::uint32_t offset) = 0;
  // Returns the number of bytes actually read; fewer than asked means the data ran out.
  virtual std::size_t Read(std::span<std::uint8_t> out) = 0;
};

}  // namespace velmo
