#pragma once
// One target memory of the scanner: 4 GiB of address space of which only the
// pages that hold something other than the erased value are kept.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "BlockCodec.h"

namespace velmo {

class SparseMemory {
 public:
  static constexpr std::uint8_t kErased = 0xFF;
  static constexpr std::size_t kPageSize = kBlockSize;

  // Addresses wrap around at 2^32 like the unit's 32-bit address register.
  void Read(std::uint32_t address, std::span<std::uint8_t> out) const;
  std::vector<std::uint8_t> Read(std::uint32_t address, std::size_t length) const;
  // Stores the bytes as they are (a memory that can be overwritten).
  void Store(std::uint32_t address, std::span<const std::uint8_t> bytes);
  // Programs like flash: a write only clears bits, stored = old AND new.
  void Program(std::uint32_t address, std::span<const std::uint8_t> bytes);
  void Erase() { pages_.clear(); }

  // Pages by page number (address / kPageSize); erased pages are absent.
  const std::map<std::uint32_t, Block>& Pages() const { return pages_; }
  void SetPage(std::uint32_t pageNumber, const Block& page);

  bool operator==(const SparseMemory& other) const { return pages_ == other.pages_; }

 private:
  template <typename Combine>
  void Apply(std::uint32_t address, std::span<const std::uint8_t> bytes, Combine combine);

  std::map<std::uint32_t, Block> pages_;
};

// The unit's two target memories: index 0 is target 1, index 1 target 2.
using TargetMemories = std::array<SparseMemory, 2>;

}  // namespace velmo
