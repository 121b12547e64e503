/*
 * Checks the block codec's masking. Each byte is XORed with a single bit chosen by its position
 * mod 8, so masking twice gives the data back. Bytes taken from a document use their file offset
 * as that position.
 */
#include <gtest/gtest.h>

#include "BlockCodec.h"
#include "PatternBytes.h"

namespace velmo {
namespace {

TEST(BlockCodec, ZeroBlockEncodesToTheRunningMasks) {
  Block block{};
  InvertBlock(block);
  for (std::size_t p = 0; p < block.size(); ++p) ASSERT_EQ(block[p], 1u << (p % 8)) << "position " << p;
}

// The masks at positions 0 to 2 are 0x01, 0x02 and 0x04. 0x61 becomes 0x60, 0x62 becomes 0x60, and
// 0x63 becomes 0x67.
TEST(BlockCodec, AbcAtPositionsZeroToTwo) {
  std::uint8_t bytes[] = {'a', 'b', 'c'};
  InvertByOffset(bytes, 0);
  EXPECT_EQ(bytes[0], 0x60);
  EXPECT_EQ(bytes[1], 0x60);
  EXPECT_EQ(bytes[2], 0x67);
}

TEST(BlockCodec, TwiceGivesTheBlockBack) {
  const auto data = PatternBytes(kBlockSize, 7);
  Block block;
  std::copy(data.begin(), data.end(), block.begin());
  const Block original = block;
  InvertBlock(block);
  // Patterned data must actually change on the first pass, so the round trip proves something.
  EXPECT_NE(block, original);
  InvertBlock(block);
  EXPECT_EQ(block, original);
}

TEST(BlockCodec, DocumentBytesUseTheirFileOffset) {
  // The first directory entry starts at offset 51: mask of bit 51 mod 8 = 3.
  std::uint8_t bytes[] = {0x00, 0x00};
  InvertByOffset(bytes, 51);
  EXPECT_EQ(bytes[0], 0x08);
  // Offset 52 mod 8 is 4, so the second byte gets mask 0x10.
  EXPECT_EQ(bytes[1], 0x10);
}

}  // namespace
}  // namespace velmo
