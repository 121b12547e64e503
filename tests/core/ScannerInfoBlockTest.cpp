/*
 * Checks ScannerInfoBlock, which holds two 256-byte halves: the application sector at 0 and the
 * host sector at 256. Sectors come from the scanner encoded, as InvertBlock makes them, and
 * StoreSector keeps them decoded, so the identity checks read plain bytes. MergeIntoFrame puts the
 * scanner's own values at the exempt positions of a document frame and leaves the half holding the
 * plain form of what is sent. RecordDocument writes a date and version into one half, returns the
 * encoded block, and leaves that half holding the same encoded bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "PatternBytes.h"
#include "ScannerInfoBlock.h"

namespace velmo {
namespace {

Block PatternBlock(std::uint32_t seed) {
  const auto bytes = PatternBytes(kBlockSize, seed);
  Block block;
  std::ranges::copy(bytes, block.begin());
  return block;
}

// InvertBlock undoes itself. Applied to a plain block it gives the encoded form, and applied to a
// frame it gives back the plain one, which the merge test relies on.
Block Encoded(Block plain) {
  InvertBlock(plain);
  return plain;
}

// A block holding the given plain sectors, stored as they come from the scanner.
ScannerInfoBlock WithSectors(const Block& application, const Block& host) {
  ScannerInfoBlock block;
  block.Reset();
  block.StoreSector(Sector::Host, Encoded(host));
  block.StoreSector(Sector::Application, Encoded(application));
  return block;
}

TEST(ScannerInfoBlock, ResetFillsWithA5AndIdentifiesNothing) {
  ScannerInfoBlock block;
  block.Reset();
  EXPECT_TRUE(std::ranges::all_of(block.Bytes(), [](std::uint8_t b) { return b == 0xA5; }));
  EXPECT_FALSE(block.SeriesAccepted());
  // 0xA5 in every byte is not series 28 and does not match the blank identity pattern, so a reset
  // block passes neither check.
  EXPECT_FALSE(block.IdentityBlank());
}

TEST(ScannerInfoBlock, StoredSectorsAreDecodedIntoTheirHalves) {
  const Block application = PatternBlock(1), host = PatternBlock(2);
  const ScannerInfoBlock block = WithSectors(application, host);
  EXPECT_TRUE(std::equal(application.begin(), application.end(), block.Bytes().begin()));
  EXPECT_TRUE(std::equal(host.begin(), host.end(), block.Bytes().begin() + 256));
}

TEST(ScannerInfoBlock, SeriesByteAndVersionNumber) {
  for (int series : {0, 25, 27, 28, 29, 255}) {
    Block host{};
    // Byte 59 of the host half is the series byte. Only 28 is accepted, and VersionNumber is 100
    // plus it, so 28 gives 128.
    host[59] = static_cast<std::uint8_t>(series);
    const ScannerInfoBlock block = WithSectors(Block{}, host);
    EXPECT_EQ(block.SeriesAccepted(), series == 28) << series;
    EXPECT_EQ(block.VersionNumber(), 100 + series);
  }
}

struct IdentityCase {
  const char* name;
  std::uint8_t identityByte;  // put at position 40 + identityAt
  std::size_t identityAt;
  std::uint8_t hostHigh, hostLow;
  bool blank;
};

class BlankIdentity : public testing::TestWithParam<IdentityCase> {};

TEST_P(BlankIdentity, Test) {
  const IdentityCase& c = GetParam();
  Block application{}, host{};
  application[40 + c.identityAt] = c.identityByte;
  host[0] = c.hostHigh;
  host[1] = c.hostLow;
  // Series 28 is set so that only the identity bytes change between rows.
  host[59] = 28;
  const ScannerInfoBlock block = WithSectors(application, host);
  EXPECT_TRUE(block.SeriesAccepted());
  EXPECT_EQ(block.IdentityBlank(), c.blank);
}

// In these rows, only a zero identity with host bytes 0xFF 0xFF is blank. Setting identity byte 40
// or 47, or host bytes 00 80 or FF 00, gives not blank.
INSTANTIATE_TEST_SUITE_P(Table, BlankIdentity,
                         testing::Values(IdentityCase{"ZeroIdentityUnsetHost", 0, 0, 0xFF, 0xFF, true},
                                         IdentityCase{"ZeroIdentityHostSet", 0, 0, 0x00, 0x80, false},
                                         IdentityCase{"FirstIdentityByteSet", 1, 0, 0xFF, 0xFF, false},
                                         IdentityCase{"LastIdentityByteSet", 1, 7, 0xFF, 0xFF, false},
                                         IdentityCase{"HostHighOnly", 0, 0, 0xFF, 0x00, false}),
                         [](const auto& testCase) { return testCase.param.name; });

TEST(ScannerInfoBlock, ModulesThatCarryASector) {
  // (1, 1) picks the application sector and (2, 1) the host sector. A first value of 0 or 3, or a
  // second value of 2, names no sector.
  EXPECT_EQ(ScannerInfoBlock::SectorOfModule(1, 1), Sector::Application);
  EXPECT_EQ(ScannerInfoBlock::SectorOfModule(2, 1), Sector::Host);
  EXPECT_EQ(ScannerInfoBlock::SectorOfModule(0, 1), std::nullopt);
  EXPECT_EQ(ScannerInfoBlock::SectorOfModule(3, 1), std::nullopt);
  EXPECT_EQ(ScannerInfoBlock::SectorOfModule(1, 2), std::nullopt);
  EXPECT_EQ(ScannerInfoBlock::SectorOfModule(2, 2), std::nullopt);
}

// In the application sector, positions 48, 90–99, 110–120, 125 and 137 to the end keep the
// scanner's values.
bool KeptApplication(std::size_t p) {
  return p == 48 || (p >= 90 && p <= 99) || (p >= 110 && p <= 120) || p == 125 || p >= 137;
}
// In the host sector, positions 0–2 and 7–27 keep the scanner's values.
bool KeptHost(std::size_t p) { return p <= 2 || (p >= 7 && p <= 27); }

TEST(ScannerInfoBlock, KeptPositionsAreExempt) {
  for (std::size_t p = 0; p < kBlockSize; ++p) {
    EXPECT_EQ(ScannerInfoBlock::IsExempt(Sector::Application, p), KeptApplication(p)) << p;
    EXPECT_EQ(ScannerInfoBlock::IsExempt(Sector::Host, p), KeptHost(p)) << p;
  }
}

struct MergeCase {
  Sector sector;
  bool (*kept)(std::size_t);
};

class Merge : public testing::TestWithParam<MergeCase> {};

// The scanner's values go out at the kept positions, the document's
// everywhere else; the half then holds the plain form of what was sent.
TEST_P(Merge, KeptPositionsCarryTheScannersValues) {
  // The scanner sector sits in the matching half while the other half stays zero. The document
  // block is encoded as a frame would carry it.
  const MergeCase& c = GetParam();
  const Block scanner = PatternBlock(10), document = PatternBlock(20);
  ScannerInfoBlock block =
      c.sector == Sector::Application ? WithSectors(scanner, Block{}) : WithSectors(Block{}, scanner);
  Block frame = Encoded(document);
  block.MergeIntoFrame(c.sector, frame);

  const Block sent = Encoded(frame);  // plain form of the frame
  for (std::size_t p = 0; p < kBlockSize; ++p) {
    ASSERT_EQ(sent[p], c.kept(p) ? scanner[p] : document[p]) << "position " << p;
  }
  const auto half = block.Half(c.sector);
  EXPECT_TRUE(std::equal(half.begin(), half.end(), sent.begin()));
}

INSTANTIATE_TEST_SUITE_P(BothSectors, Merge,
                         testing::Values(MergeCase{Sector::Application, KeptApplication},
                                         MergeCase{Sector::Host, KeptHost}));

struct RecordCase {
  Sector sector;
  std::size_t dateAt, versionAt;
};

class Record : public testing::TestWithParam<RecordCase> {};

TEST_P(Record, DateAndVersionGoIntoTheDocumentsSector) {
  const RecordCase& c = GetParam();
  const Block application = PatternBlock(3), host = PatternBlock(4);
  ScannerInfoBlock block = WithSectors(application, host);
  // Zeroed 20-byte arrays. Both texts are longer than the bytes copied, which shows RecordDocument
  // cuts them at 11 and 10 bytes.
  std::array<char, 20> date{}, version{};
  std::strcpy(date.data(), "2024.05.20-LONGER");
  std::strcpy(version.data(), "V3.12-0123456789");

  const Block sent = block.RecordDocument(c.sector, date, version);

  Block expected = c.sector == Sector::Application ? application : host;
  // The date's first 11 bytes and the version's first 10 land at the row's positions: 110 and 90
  // for the application, 17 and 7 for the host. These fall inside the kept ranges above.
  std::copy_n(date.begin(), 11, expected.begin() + c.dateAt);
  std::copy_n(version.begin(), 10, expected.begin() + c.versionAt);
  EXPECT_EQ(sent, Encoded(expected));
  // The half stays encoded; the other half is untouched.
  const std::size_t other = c.sector == Sector::Application ? 256 : 0;
  const Block& untouched = c.sector == Sector::Application ? host : application;
  EXPECT_TRUE(std::equal(untouched.begin(), untouched.end(), block.Bytes().begin() + other));
  const auto half = block.Half(c.sector);
  EXPECT_TRUE(std::equal(half.begin(), half.end(), sent.begin()));
}

INSTANTIATE_TEST_SUITE_P(BothKinds, Record,
                         testing::Values(RecordCase{Sector::Application, 110, 90}, RecordCase{Sector::Host, 17, 7}));

}  // namespace
}  // namespace velmo
