/*
 * Pins the exact bytes and reply lengths of the frames the frames namespace builds. In the table,
 * each frame other than the handshake carries its own total length in byte 1, followed by a
 * command byte. The sequence tests show frames going out back to back with nothing between them.
 * WriteBlock frames are 259 bytes: a three-byte head and one block, with 0xFF filling whatever a
 * short last piece lacks.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "Frame.h"

namespace velmo {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(const Frame& frame) { return {frame.View().begin(), frame.View().end()}; }

// Joins frames in order, as they would go out one after another.
Bytes Of(std::initializer_list<Frame> sequence) {
  Bytes bytes;
  for (const Frame& frame : sequence) {
    const Bytes one = Of(frame);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

struct FrameCase {
  std::string name;
  Frame frame;
  Bytes bytes;
  std::size_t replyLength;
};

class Frames : public testing::TestWithParam<FrameCase> {};

TEST_P(Frames, BytesAndReplyLength) {
  const FrameCase& c = GetParam();
  EXPECT_EQ(Of(c.frame), c.bytes);
  EXPECT_EQ(c.frame.replyLength, c.replyLength);
}

// replyLength is the byte count awaited after sending: 2 for the handshake, 259 for ReadBlock (one
// block plus three), and 3 for the rest.
INSTANTIATE_TEST_SUITE_P(
    Table, Frames,
    testing::Values(FrameCase{"Handshake", frames::Handshake(), {'Z', 'A', 'D', 'U', 'D', 'U', 'D'}, 2},
                    FrameCase{"SelectTarget1", frames::SelectTarget(1), {0x00, 0x04, 0x01, 0x01}, 3},
                    FrameCase{"SelectTarget2", frames::SelectTarget(2), {0x00, 0x04, 0x01, 0x02}, 3},
                    FrameCase{"HostSectorAddress",
                              frames::SetAddress(kHostSectorAddress),
                              {0x00, 0x07, 0x02, 0x00, 0x03, 0xFF, 0x00},
                              3},
                    FrameCase{"ApplicationSectorAddress",
                              frames::SetAddress(kApplicationSectorAddress),
                              {0x00, 0x07, 0x02, 0x00, 0x03, 0xFE, 0x00},
                              3},
                    FrameCase{"EndWrite", frames::EndWrite(), {0x00, 0x03, 0x04}, 3},
                    FrameCase{"ReadBlock", frames::ReadBlock(), {0x00, 0x03, 0x05}, 259},
                    FrameCase{"EndVerify", frames::EndVerify(), {0x00, 0x03, 0x06}, 3},
                    FrameCase{"EraseChip", frames::EraseChip(), {0x00, 0x05, 0x09, 0x08, 0x00}, 3},
                    FrameCase{"SwitchCommand", frames::SwitchCommand(), {0x00, 0x05, 0x09, 0x02, 0x80}, 3}),
    [](const auto& testCase) { return testCase.param.name; });

// 4 + 7 + 5 = 16 bytes: select target 2, set the switch address, then send the command.
TEST(FrameSequences, Switch) {
  EXPECT_EQ(Of({frames::SelectTarget(2), frames::SetAddress(kSwitchAddress), frames::SwitchCommand()}),
            (Bytes{0x00, 0x04, 0x01, 0x02, 0x00, 0x07, 0x02, 0x02, 0x00, 0x00, 0x00, 0x00, 0x05, 0x09, 0x02, 0x80}));
}

TEST(FrameSequences, EraseOfTarget2) {
  EXPECT_EQ(Of({frames::SelectTarget(2), frames::SetAddress(0), frames::EraseChip()}),
            (Bytes{0x00, 0x04, 0x01, 0x02, 0x00, 0x07, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x09, 0x08, 0x00}));
}

TEST(WriteBlockFrame, ModuleOf300BytesGoesOutAsTwoBlocks) {
  Bytes module(300);
  // iota on uint8_t wraps after 255, so bytes 256..299 hold 0..43. The comparisons below only need
  // the two pieces in order.
  std::iota(module.begin(), module.end(), std::uint8_t{0});
  // first takes bytes 0..255 and subspan takes the remaining 44.
  const Frame first = frames::WriteBlock(std::span(module).first(kBlockSize));
  const Frame second = frames::WriteBlock(std::span(module).subspan(kBlockSize));

  for (const Frame* frame : {&first, &second}) {
    ASSERT_EQ(frame->length, 259u);
    EXPECT_EQ(frame->replyLength, 3u);
    EXPECT_EQ((Bytes{frame->bytes[0], frame->bytes[1], frame->bytes[2]}), (Bytes{0x01, 0x03, 0x03}));
  }
  EXPECT_TRUE(std::equal(module.begin(), module.begin() + 256, first.bytes.begin() + 3));
  EXPECT_TRUE(std::equal(module.begin() + 256, module.end(), second.bytes.begin() + 3));
  // The short piece's 44 bytes are followed by 256 - 44 = 212 fill bytes of 0xFF.
  EXPECT_EQ(std::count(second.bytes.begin() + 3 + 44, second.bytes.end(), 0xFF), 212);
}

TEST(WriteBlockFrame, FullBlockNeedsNoFilling) {
  const Bytes block(kBlockSize, 0x5A);
  const Frame frame = frames::WriteBlock(block);
  // All 256 data bytes after the head are the given ones, so nothing was filled.
  EXPECT_EQ(std::count(frame.bytes.begin() + 3, frame.bytes.end(), 0x5A), 256);
}

}  // namespace
}  // namespace velmo
