/*
 * Checks that DocumentBuilder writes documents that UpgradeDocument::Open loads back unchanged
 * within the field limits. That covers kind, date, version, and each module's id, name, target,
 * address and data, with module data packed one after another behind the directory. Each test gets
 * its own TempDir. Further tests pin the scrambled header bytes, a refused write, the sample
 * documents with the sector halves a ScannerInfoBlock takes from them, and the command-line
 * builder named by VELMO_DOCBUILD, whose documents must load through the library.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DocumentBuilder.h"
#include "DocumentFormat.h"
#include "PatternBytes.h"
#include "RunProgram.h"
#include "SampleDocuments.h"
#include "ScannerInfoBlock.h"
#include "TempDir.h"
#include "UpgradeDocument.h"

namespace velmo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One expected row of the module table. size is both the length of the data given to the builder
// and the length the loaded table must report.
struct Placement {
  std::uint16_t id;
  std::uint8_t target;
  std::uint32_t address;
  std::size_t size;
};

// Reads a module's bytes from where the table says they lie. A failed seek or a short read gives
// an empty vector, which then fails any comparison with data the builder was given.
Bytes ReadModule(UpgradeDocument& doc, const ModuleEntry& module) {
  Bytes data(module.length);
  if (!doc.Seek(module.offset) || doc.Read(data) != data.size()) return {};
  return data;
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void. Callers check the result for null themselves.
std::unique_ptr<UpgradeDocument> Load(const std::string& path) {
  std::unique_ptr<UpgradeDocument> doc;
  const LoadResult result = UpgradeDocument::Open(path, doc);
  EXPECT_TRUE(result.Loaded()) << result.message;
  return doc;
}

// Everything the builder was given comes back: texts, kind, the table and the data.
void ExpectRoundTrip(const DocumentBuilder& builder, UpgradeDocument& doc, const std::vector<Placement>& expected) {
  EXPECT_EQ(doc.Kind(), builder.Kind());
  // Date and version fields keep at most 19 characters, so longer texts come back cut, as the
  // truncation test below shows.
  EXPECT_EQ(doc.Date(), builder.Date().substr(0, 19));
  EXPECT_EQ(doc.Version(), builder.Version().substr(0, 19));
  ASSERT_EQ(doc.Modules().size(), expected.size());
  // The first module's data starts where the directory ends, which depends on the module count.
  // Each later offset is the previous one plus its length, so data lies in table order with no
  // gaps.
  std::uint32_t offset = static_cast<std::uint32_t>(docformat::DirectoryEnd(expected.size()));
  for (std::size_t j = 0; j < expected.size(); ++j) {
    const ModuleEntry& m = doc.Modules()[j];
    const BuilderModule& given = builder.Modules()[j];
    SCOPED_TRACE("module index " + std::to_string(j));
    EXPECT_EQ(m.id, expected[j].id);
    // Names keep at most 99 characters.
    EXPECT_EQ(m.name, given.name.substr(0, 99));
    EXPECT_EQ(m.target, expected[j].target);
    EXPECT_EQ(m.address, expected[j].address);
    EXPECT_EQ(m.offset, offset);
    EXPECT_EQ(m.length, expected[j].size);
    EXPECT_EQ(ReadModule(doc, m), given.data);
    offset += m.length;
  }
}

class DocumentBuilderTest : public testing::Test {
 protected:
  test::TempDir dir;
};

struct RoundTripCase {
  const char* name;
  DocumentKind kind;
  std::vector<Placement> modules;
};

class RoundTrip : public DocumentBuilderTest, public testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, BuiltDocumentLoadsBackWithItsTable) {
  const RoundTripCase& c = GetParam();
  DocumentBuilder builder;
  builder.SetKind(c.kind).SetDate("2024.05.20").SetVersion("V3.12");
  for (const Placement& p : c.modules) {
    // Each module's name is built from its id, and its data is PatternBytes of the row's size with
    // the id as second argument.
    builder.Add({p.id, "MODULE " + std::to_string(p.id), PatternBytes(p.size, p.id)});
  }
  const std::filesystem::path path = dir.Path() / "DOC.BIN";
  ASSERT_TRUE(builder.WriteTo(path));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"DOC.BIN"});  // no temporary file left beside it
  auto doc = Load(path.string());
  ASSERT_NE(doc, nullptr);
  ExpectRoundTrip(builder, *doc, c.modules);
}

// Rows cover a one-byte module, sizes of 256 and 4097, ids from 0 to 1025, and both targets. The
// host row has a table of eight modules, two of them at address 0.
INSTANTIATE_TEST_SUITE_P(
    Table, RoundTrip,
    testing::Values(
        RoundTripCase{"OneByteModule", DocumentKind::Application, {{255, 1, 0x72300, 1}}},
        RoundTripCase{"Application",
                      DocumentKind::Application,
                      {{255, 1, 0x72300, 300}, {17, 2, 0x388000, 256}, {1025, 2, 0x200000, 1}, {0, 2, 0x180000, 4097}}},
        RoundTripCase{"Host",
                      DocumentKind::Host,
                      {{1, 1, 0x0, 512},
                       {2, 1, 0x3FE00, 256},
                       {3, 1, 0x3FF00, 256},
                       {4, 1, 0x40000, 10},
                       {5, 1, 0x48000, 10},
                       {6, 1, 0x79000, 10},
                       {7, 1, 0x0, 10},
                       {255, 1, 0x72300, 10}}}),
    [](const auto& testCase) { return testCase.param.name; });

// Builds in memory with Build and writes the bytes through the TempDir, so reading is tested apart
// from WriteTo. The expected lengths 19, 19 and 99 leave room in each field for the terminator the
// test name asks for.
TEST_F(DocumentBuilderTest, TextsLongerThanTheirFieldsAreCutAndStillTerminated) {
  DocumentBuilder builder;
  builder.SetDate(std::string(30, 'D')).SetVersion(std::string(20, 'V'));
  builder.Add({255, std::string(150, 'N'), Bytes(5, 0x11)});
  const std::string path = dir.Write("DOC.BIN", builder.Build());
  auto doc = Load(path);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Date(), std::string(19, 'D'));
  EXPECT_EQ(doc->Version(), std::string(19, 'V'));
  EXPECT_EQ(doc->Modules()[0].name, std::string(99, 'N'));
}

// With a single module, its data is the last five bytes of the file, so the tail check shows the
// data itself is not scrambled.
TEST_F(DocumentBuilderTest, HeaderIsStoredScrambled) {
  DocumentBuilder builder;
  builder.Add({255, "M", Bytes(5, 0x11)});
  const Bytes bytes = builder.Build();
  // 128 at offset 0 (bit 0 inverted) and the check word 0x08040288 at 4..7.
  EXPECT_EQ((Bytes(bytes.begin(), bytes.begin() + 8)), (Bytes{0x81, 0x02, 0x04, 0x08, 0x98, 0x22, 0x44, 0x88}));
  EXPECT_EQ((Bytes(bytes.end() - 5, bytes.end())), Bytes(5, 0x11));  // module data as given
}

TEST_F(DocumentBuilderTest, UnwritablePlaceIsReported) {
  DocumentBuilder builder;
  builder.Add({255, "M", Bytes(5, 0x11)});
  // The parent folder does not exist, and WriteTo reports false rather than creating it.
  EXPECT_FALSE(builder.WriteTo(dir.Path() / "missing" / "DOC.BIN"));
}

class SampleDocuments : public DocumentBuilderTest {
 protected:
  // ASSERT in SetUp stops the test before its body when the samples cannot be written.
  void SetUp() override { ASSERT_TRUE(samples::WriteAll(dir.Path() / "samples")); }
  std::string PathOf(std::string_view name) const { return (dir.Path() / "samples" / name).string(); }
};

TEST_F(SampleDocuments, ApplicationSampleLoads) {
  auto doc = Load(PathOf(samples::kApplicationFile));
  ASSERT_NE(doc, nullptr);
  // The application sample holds three modules of 16, 12 and 8 KiB.
  ExpectRoundTrip(samples::ApplicationDocument(), *doc,
                  {{255, 1, 0x72300, 16 * 1024}, {17, 2, 0x388000, 12 * 1024}, {1025, 2, 0x200000, 8 * 1024}});
}

TEST_F(SampleDocuments, HostSampleLoadsWithASeries128Unit) {
  auto doc = Load(PathOf(samples::kHostFile));
  ASSERT_NE(doc, nullptr);
  ExpectRoundTrip(samples::HostDocument(), *doc,
                  {{1, 1, 0x0, 16 * 1024}, {2, 1, 0x3FE00, 256}, {3, 1, 0x3FF00, 256}, {4, 1, 0x40000, 4 * 1024}});
  // The sector modules hold, as the scanner keeps them, a unit that identifies itself.
  ScannerInfoBlock block;
  // Reset comes first so the block starts from its known state before the sectors are stored.
  block.Reset();
  // Table entries 1 and 2 hold the application and host sectors, each exactly one block long, in
  // the form the scanner keeps them.
  const Bytes application = ReadModule(*doc, doc->Modules()[1]), host = ReadModule(*doc, doc->Modules()[2]);
  ASSERT_EQ(application.size(), kBlockSize);
  ASSERT_EQ(host.size(), kBlockSize);
  block.StoreSector(Sector::Application, std::span<const std::uint8_t, kBlockSize>(application.data(), kBlockSize));
  block.StoreSector(Sector::Host, std::span<const std::uint8_t, kBlockSize>(host.data(), kBlockSize));
  EXPECT_TRUE(block.SeriesAccepted());
  EXPECT_FALSE(block.IdentityBlank());
  // StoreSector decodes, so the halves must equal the plain sample sectors: application in the
  // first 256 bytes, host in the rest.
  EXPECT_TRUE(std::equal(block.Bytes().begin(), block.Bytes().begin() + 256, samples::ApplicationSector().begin()));
  EXPECT_TRUE(std::equal(block.Bytes().begin() + 256, block.Bytes().end(), samples::HostSector().begin()));
}

// The tool the technician uses writes the same documents as the library.
TEST_F(DocumentBuilderTest, ToolWritesADocumentThatLoads) {
  // The plain host sector is written to a file so the tool can take it through the sector= source.
  const std::filesystem::path sector = dir.Path() / "sector.bin";
  std::ofstream(sector, std::ios::binary)
      .write(reinterpret_cast<const char*>(samples::HostSector().data()), kBlockSize);
  const std::filesystem::path out = dir.Path() / "NEW.BIN";
  // Each --module gives id, name, data source and size separated by colons. gen makes pattern
  // data, gen=7 sets the pattern's second argument to 7, and the sector source leaves the size
  // empty.
  const std::vector<std::string> args = {"--kind",    "host",
                                         "--date",    "2024.06.01",
                                         "--version", "H9",
                                         "--module",  "1:HOST PROGRAM:gen:1K",
                                         "--module",  "2:APP SECTOR:gen=7:256",
                                         "--module",  "3:HOST SECTOR:sector=" + sector.string() + ":",
                                         "-o",        out.string()};
  ASSERT_EQ(test::RunProgram(VELMO_DOCBUILD, args, dir.Path() / "err.txt"), 0);
  auto doc = Load(out.string());
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Date(), "2024.06.01");
  EXPECT_EQ(doc->Version(), "H9");
  ASSERT_EQ(doc->Modules().size(), 3u);
  EXPECT_EQ(doc->Modules()[0].name, "HOST PROGRAM");
  EXPECT_EQ(ReadModule(*doc, doc->Modules()[0]), PatternBytes(1024, 1));
  EXPECT_EQ(ReadModule(*doc, doc->Modules()[1]), PatternBytes(256, 7));
  // The tool stores the sector file encoded, so the module must equal EncodeSector of the plain
  // sector.
  const Block encoded = EncodeSector(samples::HostSector());
  EXPECT_EQ(ReadModule(*doc, doc->Modules()[2]), Bytes(encoded.begin(), encoded.end()));
}

TEST_F(DocumentBuilderTest, ToolRefusesAModuleWithoutData) {
  const std::filesystem::path errors = dir.Path() / "err.txt";
  // A size of 0 makes the tool exit with 2.
  EXPECT_EQ(
      test::RunProgram(VELMO_DOCBUILD,
                       {"--kind", "app", "--module", "255:M:gen:0", "-o", (dir.Path() / "NEW.BIN").string()}, errors),
      2);
  // Once the error text is removed the folder must be empty, so nothing was written under the
  // output name.
  std::filesystem::remove(errors);
  EXPECT_TRUE(dir.Names().empty());
}

}  // namespace
}  // namespace velmo
