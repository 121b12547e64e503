// The unit's answers to the handshake and to every request frame, its two
// memories and its information sectors.
#include <gtest/gtest.h>

#include "InfoSectors.h"
#include "ModelRig.h"
#include "ScannerInfoBlock.h"

namespace velmo::test {
namespace {

// The model scans for the handshake word across separate sends, so "ZAD" and "UDUD" in two pieces
// still match.
TEST(ScannerModelHandshake, AnswersOkAfterNoise) {
  ModelRig rig;
  EXPECT_EQ(rig.Send(Bytes{0x00, 0xFF, 0x5A, 0x41, 0x44}), Bytes{});  // noise, then "ZAD"
  EXPECT_EQ(rig.Send(ToBytes("UDUD")), ToBytes("OK"));
  // Only the handshake is logged; the noise before it leaves no entry.
  EXPECT_EQ(rig.model.Received().size(), 1u);
  EXPECT_TRUE(rig.model.Received()[0].handshake);
}

TEST(ScannerModelHandshake, FramesBeforeTheHandshakeGoUnanswered) {
  ModelRig rig;
  // Before the handshake, the unit neither answers nor logs frames, yet it serves normally once
  // the handshake comes.
  EXPECT_EQ(rig.Send(frames::SelectTarget(1)), Bytes{});
  EXPECT_EQ(rig.Send(frames::ReadBlock()), Bytes{});
  EXPECT_TRUE(rig.model.Received().empty());
  EXPECT_EQ(rig.Send(ToBytes("ZADUDUD")), ToBytes("OK"));
  EXPECT_EQ(rig.Send(frames::SelectTarget(1)), Accepted());
}

TEST(ScannerModelHandshake, AnsweredAgainWhileServing) {
  ModelRig rig;
  rig.Connect();
  EXPECT_EQ(rig.Send(ToBytes("ZADUDUD")), ToBytes("OK"));
}

struct FrameCase {
  const char* name;
  Bytes frame;
  // selectFirst sends SelectTarget(1) before the frame, for commands that need a target.
  bool selectFirst;
  Bytes reply;
};

class ScannerModelFrames : public testing::TestWithParam<FrameCase> {};

TEST_P(ScannerModelFrames, Answer) {
  const FrameCase& c = GetParam();
  ModelRig rig;
  rig.Send(ToBytes("ZADUDUD"));
  if (c.selectFirst) rig.Send(frames::SelectTarget(1));
  EXPECT_EQ(rig.Send(c.frame), c.reply);
  // The log holds the handshake, the optional select and the frame, so 3 or 2 entries, and the
  // frame is logged as sent even when it goes unanswered.
  ASSERT_EQ(rig.model.Received().size(), c.selectFirst ? 3u : 2u);
  EXPECT_EQ(rig.model.Received().back().bytes, c.frame);
}

// The first two bytes are the reply's length with the most significant first: 0x0103 = 259 =
// kDataReply, just as 00 03 is 3 for a short reply. The block is 0xFF, the content of memory never
// written.
Bytes ErasedBlockReply(std::uint8_t status) {
  Bytes reply = {0x01, 0x03, status};
  reply.resize(kDataReply, 0xFF);
  return reply;
}

// Only targets 1 and 2 are accepted. Frames that need a target are refused before one is selected.
// Switch, erase and the unknown control frame get no reply, while an unknown command or a length
// that does not fit its command is refused.
INSTANTIATE_TEST_SUITE_P(
    EveryCommand, ScannerModelFrames,
    testing::Values(FrameCase{"SelectTarget1", ToBytes(frames::SelectTarget(1)), false, Accepted()},
                    FrameCase{"SelectTarget2", ToBytes(frames::SelectTarget(2)), false, Accepted()},
                    FrameCase{"SelectTarget0", ToBytes(frames::SelectTarget(0)), false, Refused()},
                    FrameCase{"SelectTarget3", ToBytes(frames::SelectTarget(3)), false, Refused()},
                    FrameCase{"SetAddress", ToBytes(frames::SetAddress(0x1234)), true, Accepted()},
                    FrameCase{"SetAddressWithoutTarget", ToBytes(frames::SetAddress(0)), false, Refused()},
                    FrameCase{"WriteBlock", ToBytes(frames::WriteBlock({})), true, Accepted()},
                    FrameCase{"WriteBlockWithoutTarget", ToBytes(frames::WriteBlock({})), false, Refused()},
                    FrameCase{"EndWrite", ToBytes(frames::EndWrite()), false, Accepted()},
                    FrameCase{"EndVerify", ToBytes(frames::EndVerify()), false, Accepted()},
                    FrameCase{"ReadBlock", ToBytes(frames::ReadBlock()), true, ErasedBlockReply(kAccepted)},
                    // The tool awaits 259 bytes whatever the status.
                    FrameCase{"ReadBlockWithoutTarget", ToBytes(frames::ReadBlock()), false,
                              ErasedBlockReply(kRefusedStatus)},
                    FrameCase{"SwitchCommandUnanswered", ToBytes(frames::SwitchCommand()), true, {}},
                    FrameCase{"EraseUnanswered", ToBytes(frames::EraseChip()), true, {}},
                    FrameCase{"ControlUnknownUnanswered", Bytes{0x00, 0x05, 0x09, 0x01, 0x01}, true, {}},
                    FrameCase{"UnknownCommand", Bytes{0x00, 0x03, 0x07}, true, Refused()},
                    FrameCase{"WrongLengthForCommand", Bytes{0x00, 0x05, 0x01, 0x01, 0x00}, true, Refused()}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ScannerModelFrames, ImpossibleLengthIsNoise) {
  ModelRig rig;
  rig.Connect();
  // 00 02 can start no frame; the unit skips bytes until a frame lines up.
  EXPECT_EQ(rig.Send(Bytes{0x00, 0x02}), Bytes{});
  // The EndWrite right after the skipped bytes is still answered, so the skipping does not swallow
  // the next frame.
  EXPECT_EQ(rig.Send(frames::EndWrite()), Accepted());
}

TEST(ScannerModelFrames, FrameInPiecesIsAnsweredWhenComplete) {
  ModelRig rig;
  rig.Connect();
  const Bytes frame = ToBytes(frames::SetAddress(0x3FE00));
  // The 7-byte frame arrives as 1, then 4, then 2 bytes, and only the last piece completes it.
  EXPECT_EQ(rig.Send(Bytes(frame.begin(), frame.begin() + 1)), Bytes{});
  EXPECT_EQ(rig.Send(Bytes(frame.begin() + 1, frame.begin() + 5)), Bytes{});
  EXPECT_EQ(rig.Send(Bytes(frame.begin() + 5, frame.end())), Accepted());
}

TEST(ScannerModelFrames, PartFrameLeftTooLongIsDropped) {
  ScannerOptions options;
  options.frameTimeout = 100ms;
  ModelRig rig(options);
  rig.Connect();
  // These are three bytes of a frame whose length says 7. After 200 ms, twice the timeout, the
  // part is dropped, so EndWrite starts a new frame instead of filling the old one.
  rig.Send(Bytes{0x00, 0x07, 0x02});
  rig.Wait(200ms);
  EXPECT_EQ(rig.Send(frames::EndWrite()), Accepted());
}

// Each block moves the selected target's address on by 256, for writes and reads alike, so the
// second block lands at 0x10100.
TEST(ScannerModelMemory, BlocksAdvanceTheAddressInBothDirections) {
  ModelRig rig;
  rig.Connect(1);
  rig.Send(frames::SetAddress(0x10000));
  rig.Send(frames::WriteBlock(Pattern(1)));
  rig.Send(frames::WriteBlock(Pattern(2)));
  rig.Send(frames::SetAddress(0x10000));
  const Bytes first = rig.Send(frames::ReadBlock());
  const Bytes second = rig.Send(frames::ReadBlock());
  // The first 3 bytes of a data reply are its header.
  EXPECT_EQ(Bytes(first.begin() + 3, first.end()), PatternBytes(1));
  EXPECT_EQ(Bytes(second.begin() + 3, second.end()), PatternBytes(2));
  EXPECT_EQ(rig.model.ReadMemory(1, 0x10100, 256), PatternBytes(2));
}

TEST(ScannerModelMemory, EachTargetKeepsItsOwnAddress) {
  ModelRig rig;
  rig.Connect(1);
  rig.Send(frames::SetAddress(0x100));
  rig.Send(frames::SelectTarget(2));
  rig.Send(frames::SetAddress(0x200));
  rig.Send(frames::SelectTarget(1));
  rig.Send(frames::WriteBlock(Pattern(3)));
  EXPECT_EQ(rig.model.ReadMemory(1, 0x100, 256), PatternBytes(3));
  // Target 2's address was set but nothing was written there, and unwritten memory reads as 0xFF.
  EXPECT_EQ(rig.model.ReadMemory(2, 0x200, 256), Bytes(256, 0xFF));
}

TEST(ScannerModelMemory, AddressesFarApartCostOnlyTheirPages) {
  ModelRig rig;
  rig.Connect(2);
  // An application document addresses many 2 MiB banks.
  for (const std::uint32_t address : {0x00000000u, 0x00200000u, 0x7FE00000u, 0xFFFFFF00u}) {
    rig.Send(frames::SetAddress(address));
    EXPECT_EQ(rig.Send(frames::WriteBlock(Pattern(4))), Accepted());
    EXPECT_EQ(rig.model.ReadMemory(2, address, 256), PatternBytes(4));
  }
  // Four addresses give exactly four pages, so memory is kept page by page and the gaps between
  // them take nothing.
  EXPECT_EQ(rig.model.Memory(2).Pages().size(), 4u);
}

struct OverwriteCase {
  const char* name;
  std::uint8_t target;
  bool eraseBetween;
  std::uint8_t first;
  std::uint8_t second;
  std::uint8_t stored;
};

class ScannerModelOverwrite : public testing::TestWithParam<OverwriteCase> {};

TEST_P(ScannerModelOverwrite, StoredValue) {
  const OverwriteCase& c = GetParam();
  ScannerOptions options;
  options.eraseRestart = 0ms;
  ModelRig rig(options);
  rig.Connect(c.target);
  Block block;
  block.fill(c.first);
  rig.Send(frames::SetAddress(0x400));
  rig.Send(frames::WriteBlock(block));
  // The erase restarts the unit and forgets the target, so the handshake and select are sent again
  // before the second write.
  if (c.eraseBetween) {
    rig.Send(frames::SetAddress(0));
    rig.Send(frames::EraseChip());
    rig.Connect(c.target);
  }
  block.fill(c.second);
  rig.Send(frames::SetAddress(0x400));
  rig.Send(frames::WriteBlock(block));
  EXPECT_EQ(rig.Read(0x400), Bytes(256, c.stored));
}

// Target 2 stores first AND second: 0x0F & 0xF0 = 0x00 and 0x5A & 0x5A = 0x5A, while after an
// erase the 0xFF bytes give 0xF0. Target 1 stores the second value as is.
INSTANTIATE_TEST_SUITE_P(FlashOnlyInTarget2, ScannerModelOverwrite,
                         testing::Values(OverwriteCase{"Target1Stores", 1, false, 0x0F, 0xF0, 0xF0},
                                         // Flash: a write only clears bits, so the second write reads back wrong.
                                         OverwriteCase{"Target2ClearsBitsOnly", 2, false, 0x0F, 0xF0, 0x00},
                                         OverwriteCase{"Target2SameDataAgain", 2, false, 0x5A, 0x5A, 0x5A},
                                         OverwriteCase{"Target2AfterErase", 2, true, 0x0F, 0xF0, 0xF0},
                                         // Target 1 has no chip to erase: the command is refused and nothing changes.
                                         OverwriteCase{"Target1EraseRefused", 1, true, 0x0F, 0xF0, 0xF0}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ScannerModelMemory, EraseClearsAllOfTarget2AndNothingOfTarget1) {
  ScannerOptions options;
  options.eraseRestart = 0ms;
  ModelRig rig(options);
  // Memory(...).Store writes straight into the model's memories, without going through the line.
  rig.model.Memory(1).Store(0x100, Pattern(5));
  rig.model.Memory(2).Store(0x1000, Pattern(6));
  rig.model.Memory(2).Store(0x4000000, Pattern(7));
  rig.Connect(2);
  rig.Send(frames::SetAddress(0));
  rig.Send(frames::EraseChip());
  // The erase removes every page of target 2, even the one at 0x4000000, far from the address 0
  // that was set.
  EXPECT_TRUE(rig.model.Memory(2).Pages().empty());
  EXPECT_EQ(rig.model.ReadMemory(1, 0x100, 256), PatternBytes(5));
}

// The sectors as the tool decodes them into its information block.
ScannerInfoBlock ReadSectors(ModelRig& rig) {
  // The sectors are read through target 1.
  rig.Connect(1);
  ScannerInfoBlock block;
  const Bytes host = rig.Read(kHostSectorAddress);
  const Bytes application = rig.Read(kApplicationSectorAddress);
  // Read returns the block without its header, and StoreSector places it where that Sector belongs
  // in the information block.
  block.StoreSector(Sector::Host, std::span<const std::uint8_t, kBlockSize>(host.data(), kBlockSize));
  block.StoreSector(Sector::Application, std::span<const std::uint8_t, kBlockSize>(application.data(), kBlockSize));
  return block;
}

// This takes length bytes from offset and cuts at the first NUL, so a field shorter than its space
// reads as its text alone.
std::string Text(const ScannerInfoBlock& block, std::size_t offset, std::size_t length) {
  std::string text(block.Bytes().begin() + static_cast<std::ptrdiff_t>(offset),
                   block.Bytes().begin() + static_cast<std::ptrdiff_t>(offset + length));
  return text.substr(0, text.find('\0'));
}

TEST(ScannerModelSectors, DefaultUnitPassesIdentification) {
  ModelRig rig;
  const ScannerInfoBlock block = ReadSectors(rig);
  EXPECT_TRUE(block.SeriesAccepted());
  EXPECT_FALSE(block.IdentityBlank());
  EXPECT_EQ(block.VersionNumber(), 128);
}

// Offsets are into the information block, where the application sector fills bytes 0 to 255 and
// the host sector 256 to 511.
TEST(ScannerModelSectors, FieldsFromTheIdentityAtTheirOffsets) {
  ScannerOptions options;
  options.identity.series = 27;
  options.identity.identity = {1, 2, 3, 4, 5, 6, 7, 8};
  options.identity.hostNumber = 0xABCD;
  options.identity.applicationVersion = "V9.87";
  options.identity.applicationDate = "2030-01-02 and more";
  options.identity.hostVersion = "H1.00";
  options.identity.hostDate = "1999-12-31";
  ModelRig rig(options);
  const ScannerInfoBlock block = ReadSectors(rig);
  const auto& bytes = block.Bytes();
  EXPECT_EQ(Bytes(bytes.begin() + 40, bytes.begin() + 48), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  // The host number is stored with its high byte first: 0xAB, then 0xCD.
  EXPECT_EQ(bytes[256], 0xAB);
  EXPECT_EQ(bytes[257], 0xCD);
  // Byte 315 is byte 59 of the host sector, the same series byte the inversion test decodes.
  EXPECT_EQ(bytes[315], 27);
  EXPECT_EQ(Text(block, 90, 10), "V9.87");
  EXPECT_EQ(Text(block, 110, 11), "2030-01-02 ");  // cut to the field's 11 bytes
  EXPECT_EQ(Text(block, 263, 10), "H1.00");
  EXPECT_EQ(Text(block, 273, 11), "1999-12-31");
}

TEST(ScannerModelSectors, StoredPositionBitInverted) {
  ModelRig rig;
  // ReadMemory gives the sector as stored, and InvertBlock turns it into the plain form.
  Bytes plain = rig.model.ReadMemory(1, kHostSectorAddress, kBlockSize);
  InvertBlock(std::span<std::uint8_t, kBlockSize>(plain.data(), kBlockSize));
  EXPECT_EQ(plain[59], 28);  // the series byte, once decoded
  // Read raw, byte 59 is not the series value, so the sector is kept in its inverted form in
  // memory.
  EXPECT_NE(rig.model.ReadMemory(1, kHostSectorAddress, kBlockSize)[59], 28);
}

TEST(ScannerModelSectors, ScannerOwnedBytesFilledAtTheKeptPositions) {
  ModelRig rig;
  const ScannerInfoBlock block = ReadSectors(rig);
  // A fixed non-blank pattern: a tool that overwrites them is caught by comparing memories.
  EXPECT_EQ(block.Bytes()[48], InfoSectors::OwnedByte(Sector::Application, 48));
  EXPECT_EQ(block.Bytes()[200], InfoSectors::OwnedByte(Sector::Application, 200));
  // Host offsets start again at 0 inside the sector, so OwnedByte(Host, 2) is block byte 258.
  EXPECT_EQ(block.Bytes()[258], InfoSectors::OwnedByte(Sector::Host, 2));
}

struct IdentityCase {
  const char* name;
  std::uint8_t series;
  std::array<std::uint8_t, 8> identity;
  std::uint16_t hostNumber;
  bool seriesAccepted;
  bool blank;
};

class ScannerModelIdentity : public testing::TestWithParam<IdentityCase> {};

TEST_P(ScannerModelIdentity, AsTheToolSeesIt) {
  const IdentityCase& c = GetParam();
  ScannerOptions options;
  options.identity.series = c.series;
  options.identity.identity = c.identity;
  options.identity.hostNumber = c.hostNumber;
  ModelRig rig(options);
  const ScannerInfoBlock block = ReadSectors(rig);
  EXPECT_EQ(block.SeriesAccepted(), c.seriesAccepted);
  EXPECT_EQ(block.IdentityBlank(), c.blank);
}

// Blank comes only with an all-zero identity and host number 0xFFFF; a non-zero identity byte or a
// set host number is enough for non-blank. Series 28 is accepted where 27 is not.
INSTANTIATE_TEST_SUITE_P(
    Table, ScannerModelIdentity,
    testing::Values(IdentityCase{"Series128", 28, {1, 0, 0, 0, 0, 0, 0, 0}, 0x0001, true, false},
                    IdentityCase{"Series127", 27, {1, 0, 0, 0, 0, 0, 0, 0}, 0x0001, false, false},
                    IdentityCase{"Blank", 28, {}, 0xFFFF, true, true},
                    IdentityCase{"ZeroIdentityHostSet", 28, {}, 0x0102, true, false},
                    IdentityCase{"HostUnsetIdentitySet", 28, {0, 0, 0, 0, 0, 0, 0, 9}, 0xFFFF, true, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace velmo::test
