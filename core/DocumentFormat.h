#pragma once
// Layout of an upgrade document (*.BIN), shared by the loader and the
// builder. Multi-byte values are little-endian. Header and module directory
// are stored with the position bit inversion by file offset; module data are
// stored as they go to the scanner.
#include <cstddef>
#include <cstdint>

namespace velmo::docformat {

constexpr std::uint32_t kSeriesNumber = 128;      // documents for the <128> series
constexpr int kSeriesCodeBase = 100;              // series code = series number - 100
constexpr std::uint32_t kCheckMask = 0x08040201;  // one inverted bit per byte of the series number
constexpr std::uint32_t kCheckAddend = 7;

constexpr std::uint32_t CheckWord(std::uint32_t seriesNumber) {
  return (seriesNumber ^ kCheckMask) + kCheckAddend;  // wraps to 32 bits
}

// Header, by file offset.
constexpr std::size_t kSeriesOffset = 0;     // unsigned 32-bit
constexpr std::size_t kCheckWordOffset = 4;  // unsigned 32-bit
constexpr std::size_t kKindOffset = 8;       // 0x85 application, 0x58 host
constexpr std::size_t kDateOffset = 9;
constexpr std::size_t kVersionOffset = 29;
constexpr std::size_t kTextFieldSize = 20;  // date and version, zero-terminated within
constexpr std::size_t kCountOffset = 49;    // signed 16-bit
constexpr std::size_t kHeaderSize = 51;

// One directory entry, by offset within the entry.
constexpr std::size_t kEntrySize = 106;
constexpr std::size_t kEntryIdOffset = 0;  // unsigned 16-bit
constexpr std::size_t kEntryNameOffset = 2;
constexpr std::size_t kNameFieldSize = 100;    // zero-terminated within
constexpr std::size_t kEntryDataOffset = 102;  // unsigned 32-bit file offset of the module's data

constexpr std::size_t DirectoryEnd(std::size_t moduleCount) { return kHeaderSize + kEntrySize * moduleCount; }

// Offsets and lengths are 32-bit: no document can be larger.
constexpr std::uint64_t kMaxDocumentSize = 0xFFFFFFFFu;

}  // namespace velmo::docformat
