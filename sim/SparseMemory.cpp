/*
 * Keeps a 4 GiB byte space as a map of whole pages, in which an absent page reads as kErased.
 * Store and Program share Apply, which makes missing pages on demand filled with kErased, merges
 * each byte by the writer's rule, and then drops any touched page that came back to all erased.
 * SetPage keeps the same rule that no all-erased page is stored, and operator== depends on it.
 */
#include "SparseMemory.h"

#include <algorithm>

namespace velmo {
namespace {

// Page numbers wrap with the addresses.
constexpr std::uint32_t kPageCount = static_cast<std::uint32_t>((std::uint64_t{1} << 32) / SparseMemory::kPageSize);

bool IsErased(const Block& page) {
  return std::ranges::all_of(page, [](std::uint8_t b) { return b == SparseMemory::kErased; });
}

}  // namespace

void SparseMemory::Read(std::uint32_t address, std::span<std::uint8_t> out) const {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::uint32_t at = address + static_cast<std::uint32_t>(i);
    const auto page = pages_.find(at / kPageSize);
    // The sum is done in uint32_t, so a read past 0xFFFFFFFF wraps to address 0.
    out[i] = page == pages_.end() ? kErased : page->second[at % kPageSize];
  }
}

std::vector<std::uint8_t> SparseMemory::Read(std::uint32_t address, std::size_t length) const {
  std::vector<std::uint8_t> bytes(length);
  Read(address, bytes);
  return bytes;
}

template <typename Combine>
void SparseMemory::Apply(std::uint32_t address, std::span<const std::uint8_t> bytes, Combine combine) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint32_t at = address + static_cast<std::uint32_t>(i);
    auto [page, added] = pages_.try_emplace(at / kPageSize);
    if (added) page->second.fill(kErased);
    std::uint8_t& cell = page->second[at % kPageSize];
    cell = combine(cell, bytes[i]);
  }
  // Drop the pages that came back to the erased state, so equal contents compare equal.
  const auto first = static_cast<std::uint32_t>(address / kPageSize);
  // This counts the pages the write spans, including a partial first page. For example, with page
  // size P, a write that starts at offset P-1 and is 2 bytes long gives (P-1 + 2 + P-1) / P = 2
  // pages.
  const std::uint32_t count =
      static_cast<std::uint32_t>((address % kPageSize + bytes.size() + kPageSize - 1) / kPageSize);
  for (std::uint32_t n = 0; n < count; ++n) {
    // The modulo lets the scan go on from the last page number to page 0, in step with the wrapped
    // addresses.
    const auto page = pages_.find((first + n) % kPageCount);
    if (page != pages_.end() && IsErased(page->second)) pages_.erase(page);
  }
}

void SparseMemory::Store(std::uint32_t address, std::span<const std::uint8_t> bytes) {
  Apply(address, bytes, [](std::uint8_t, std::uint8_t next) { return next; });
}

void SparseMemory::Program(std::uint32_t address, std::span<const std::uint8_t> bytes) {
  // Programming 0xF0 over 0x3C leaves 0x30; bits only go back to 1 through Store or Erase.
  Apply(address, bytes, [](std::uint8_t old, std::uint8_t next) { return static_cast<std::uint8_t>(old & next); });
}

void SparseMemory::SetPage(std::uint32_t pageNumber, const Block& page) {
  if (IsErased(page)) {
    pages_.erase(pageNumber);
  } else {
    pages_[pageNumber] = page;
  }
}

}  // namespace velmo
