#pragma once
// Position bit inversion: the byte at position p is stored with bit (p mod 8)
// inverted. The same operation encodes and decodes.
#include <array>
#include <cstdint>
#include <span>

#include "Protocol.h"

namespace velmo {

using Block = std::array<std::uint8_t, kBlockSize>;

constexpr std::uint8_t InvertAt(std::uint8_t value, std::uint64_t position) {
  return static_cast<std::uint8_t>(value ^ (1u << (position % 8)));
}

// A 256-byte sector or block, positions 0..255.
void InvertBlock(std::span<std::uint8_t, kBlockSize> block);

// Bytes of a document, positions counted by their file offset.
void InvertByOffset(std::span<std::uint8_t> bytes, std::uint64_t firstOffset);

}  // namespace velmo
