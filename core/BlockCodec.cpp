/*
 * Applies the position bit inversion in place, either to a block starting at position 0 or to
 * bytes starting at a file offset.
 */
#include "BlockCodec.h"

namespace velmo {

void InvertBlock(std::span<std::uint8_t, kBlockSize> block) { InvertByOffset(block, 0); }

void InvertByOffset(std::span<std::uint8_t> bytes, std::uint64_t firstOffset) {
  // At offset 10, byte 3 has position 13, so bit 5 is flipped.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = InvertAt(bytes[i], firstOffset + i);
}

}  // namespace velmo
