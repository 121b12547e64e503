/*
 * Tests UpgradeDocument::Open on documents made by the test helpers. The AddressRule table checks
 * where each module is placed, by id, document kind and directory position. The fixture tests
 * check offsets and lengths taken from the directory and the file size, the header texts, and
 * reading data through the open document. The refusal tests cover foreign or damaged headers,
 * which beep, and files that cannot be opened, which do not; in both cases doc stays null.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "TestDocuments.h"
#include "Texts.h"
#include "UpgradeDocument.h"

namespace velmo {
namespace {

using test::Document;
using test::TempDir;

// Target and address are compared as one value, so a failing row prints both.
struct Placement {
  std::uint8_t target;
  std::uint32_t address;
  bool operator==(const Placement&) const = default;
};

// Prints the address in hex to match the table, then restores decimal output for later values.
std::ostream& operator<<(std::ostream& out, const Placement& p) {
  return out << "target " << int(p.target) << " at 0x" << std::hex << p.address << std::dec;
}

struct AddressCase {
  const char* name;
  DocumentKind kind;
  std::vector<std::uint16_t> ids;  // directory order; owned, since the cases outlive their initialisers
  std::vector<Placement> expected;
};

class AddressRule : public testing::TestWithParam<AddressCase> {
 protected:
  TempDir dir;
};

// Each module gets the default size of 10 bytes, so only the ids, the kind and the order differ
// between rows.
TEST_P(AddressRule, PlacesEveryModule) {
  const AddressCase& c = GetParam();
  const std::string path = dir.Write("DOC.BIN", Document(c.kind, c.ids).Build());
  std::unique_ptr<UpgradeDocument> doc;
  const LoadResult result = UpgradeDocument::Open(path, doc);
  ASSERT_TRUE(result.Loaded()) << result.message;
  ASSERT_EQ(doc->Modules().size(), c.expected.size());
  for (std::size_t j = 0; j < c.expected.size(); ++j) {
    const ModuleEntry& m = doc->Modules()[j];
    EXPECT_EQ((Placement{m.target, m.address}), c.expected[j]) << "module index " << j << ", id " << m.id;
  }
}

constexpr auto App = DocumentKind::Application;
constexpr auto Host = DocumentKind::Host;

// Id 255 goes to target 1 at 0x72300 in either kind. Ids from 1024 go to target 2 in banks
// 0x200000 apart, so 65535 gives 64511 * 0x200000, which wraps in 32 bits to 0x7FE00000. Other ids
// get a slot address on target 2 in an application document. In a host document they go on target
// 1 by position alone, and the seventh is back at 0x0.
INSTANTIATE_TEST_SUITE_P(
    Table, AddressRule,
    testing::Values(AddressCase{"MainProgramInApplication", App, {255}, {{1, 0x72300}}},
                    AddressCase{"MainProgramInHostAtAnyPosition", Host, {1, 255}, {{1, 0x0}, {1, 0x72300}}},
                    AddressCase{"FirstBank", App, {1024}, {{2, 0x0}}},
                    AddressCase{"SecondBank", App, {1025}, {{2, 0x200000}}},
                    AddressCase{"BankIdInHostDocument", Host, {1025}, {{2, 0x200000}}},
                    AddressCase{"BankAddressWrapsTo32Bits", App, {65535}, {{2, 0x7FE00000}}},
                    AddressCase{"ApplicationSlot17", App, {17}, {{2, 0x388000}}},
                    AddressCase{"ApplicationSlot0", App, {0}, {{2, 0x180000}}},
                    AddressCase{"ApplicationLastSlot", App, {1023}, {{2, 0x7FF8000}}},
                    AddressCase{
                        "HostByPosition",
                        Host,
                        {1, 2, 3, 4, 5, 6, 7},
                        {{1, 0x0}, {1, 0x3FE00}, {1, 0x3FF00}, {1, 0x40000}, {1, 0x48000}, {1, 0x79000}, {1, 0x0}}},
                    AddressCase{"HostPositionNotId", Host, {900, 17, 3}, {{1, 0x0}, {1, 0x3FE00}, {1, 0x3FF00}}}),
    [](const auto& testCase) { return testCase.param.name; });

class UpgradeDocumentTest : public testing::Test {
 protected:
  // The path is kept so tests can compare messages and file sizes against it.
  LoadResult Open(const std::vector<std::uint8_t>& bytes) {
    path = dir.Write("DOC.BIN", bytes);
    return UpgradeDocument::Open(path, doc);
  }

  TempDir dir;
  std::string path;
  std::unique_ptr<UpgradeDocument> doc;
};

// The first module's data starts at DirectoryEnd(3), right after the header and three entries.
// Each length is the distance to the next module's offset, giving 300 and 256, and the last runs
// to the end of the file.
TEST_F(UpgradeDocumentTest, LengthsRunToTheNextModuleAndTheLastToTheEnd) {
  DocumentBuilder builder = Document(App, {});
  builder.Add(test::Module(255, 300)).Add(test::Module(17, 256)).Add(test::Module(1025, 1));
  ASSERT_TRUE(Open(builder.Build()).Loaded());
  const std::uint32_t first = docformat::DirectoryEnd(3);
  const auto& m = doc->Modules();
  EXPECT_EQ(m[0].offset, first);
  EXPECT_EQ(m[0].length, 300u);
  EXPECT_EQ(m[1].offset, first + 300);
  EXPECT_EQ(m[1].length, 256u);
  EXPECT_EQ(m[2].length, 1u);
}

TEST_F(UpgradeDocumentTest, SingleModuleRunsToTheEndOfTheFile) {
  std::vector<std::uint8_t> bytes = Document(App, {255}, 10).Build();
  // The appended bytes count as part of the last module, so its length is 10 + 990 = 1000.
  bytes.resize(bytes.size() + 990, 0x33);  // data appended after the builder's module
  ASSERT_TRUE(Open(bytes).Loaded());
  const ModuleEntry& m = doc->Modules()[0];
  EXPECT_EQ(m.length, std::filesystem::file_size(path) - m.offset);
  EXPECT_EQ(m.length, 1000u);
}

// A module may hold no data: it begins where the next one does, or at the end of the file.
TEST_F(UpgradeDocumentTest, ModulesWithoutDataAreAccepted) {
  // The empty modules are placed first, in the middle, last, and alone; in every layout the
  // offsets still add up exactly to the file size.
  const std::vector<std::vector<std::uint32_t>> layouts = {{10, 0, 10}, {10, 10, 0}, {0, 10}, {0}, {0, 0, 0}};
  for (const std::vector<std::uint32_t>& sizes : layouts) {
    SCOPED_TRACE(testing::PrintToString(sizes));
    DocumentBuilder builder = Document(App, {});
    for (std::uint32_t size : sizes) builder.Add(test::Module(255, size));
    const LoadResult result = Open(builder.Build());
    ASSERT_TRUE(result.Loaded()) << result.message;
    // Data begins right after the directory, and each module follows the one before it.
    std::uint32_t offset = static_cast<std::uint32_t>(docformat::DirectoryEnd(sizes.size()));
    for (std::size_t j = 0; j < sizes.size(); ++j) {
      EXPECT_EQ(doc->Modules()[j].offset, offset) << "module index " << j;
      EXPECT_EQ(doc->Modules()[j].length, sizes[j]) << "module index " << j;
      offset += sizes[j];
    }
    EXPECT_EQ(offset, std::filesystem::file_size(path));
  }
}

TEST_F(UpgradeDocumentTest, HeaderTextsAndKind) {
  DocumentBuilder builder = Document(Host, {1});
  builder.SetDate("2019-12-31").SetVersion("HOST 1.0");
  ASSERT_TRUE(Open(builder.Build()).Loaded());
  EXPECT_EQ(doc->Kind(), Host);
  EXPECT_EQ(doc->Date(), "2019-12-31");
  EXPECT_EQ(doc->Version(), "HOST 1.0");
  // DateField holds the ten characters followed by a terminating zero.
  EXPECT_EQ(doc->DateField()[10], '\0');
  EXPECT_EQ(doc->Modules()[0].name, "MODULE 1");
  EXPECT_EQ(doc->Path(), path);
}

TEST_F(UpgradeDocumentTest, StaysOpenForReadingModuleData) {
  DocumentBuilder builder = Document(App, {255, 17});
  ASSERT_TRUE(Open(builder.Build()).Loaded());
  // The file is gone by name, so the reads below must go through the handle kept open since Open.
  std::filesystem::remove(path);  // the open file keeps serving its data
  const ModuleEntry& second = doc->Modules()[1];
  // The buffer is five bytes larger than the module. As the last module it is followed only by the
  // end of the file, so Read returns the count actually read.
  std::vector<std::uint8_t> data(second.length + 5);
  ASSERT_TRUE(doc->Seek(second.offset));
  EXPECT_EQ(doc->Read(data), second.length);  // fewer than asked: the data ran out
  data.resize(second.length);
  EXPECT_EQ(data, builder.Modules()[1].data);
}

struct ForeignCase {
  const char* name;
  // Changes the bytes of a valid two-module document so that one check fails.
  void (*edit)(std::vector<std::uint8_t>&);
};

class ForeignDocument : public UpgradeDocumentTest, public testing::WithParamInterface<ForeignCase> {};

// A refusal leaves doc null and carries the path in the foreign-document text, with a beep.
TEST_P(ForeignDocument, RefusedWithTheBeepAndTheItIsntText) {
  std::vector<std::uint8_t> bytes = Document(App, {255, 17}).Build();
  GetParam().edit(bytes);
  const LoadResult result = Open(bytes);
  EXPECT_EQ(result.status, LoadStatus::Foreign);
  EXPECT_EQ(result.message, texts::ForeignDocument(path));
  EXPECT_TRUE(result.beep);
  EXPECT_EQ(doc, nullptr);
}

// Offset 0 holds the series and offset 4 its check word, computed by docformat::CheckWord. The
// series rows write a matching check word so that only the series itself is refused. Offset 8
// holds the kind.
INSTANTIATE_TEST_SUITE_P(Table, ForeignDocument,
                         testing::Values(ForeignCase{"WrongCheckWord",
                                                     [](auto& d) { test::PutLe32(d, 4, 0x08040289); }},
                                         ForeignCase{"Series127WithItsOwnCheckWord",
                                                     [](auto& d) {
                                                       // The comma joins the two writes into one expression
                                                       // statement.
                                                       test::PutLe32(d, 0, 127),
                                                           test::PutLe32(d, 4, docformat::CheckWord(127));
                                                     }},
                                         ForeignCase{"SeriesFarOutOfRange",
                                                     [](auto& d) {
                                                       test::PutLe32(d, 0, 0x80000000),
                                                           test::PutLe32(d, 4, docformat::CheckWord(0x80000000));
                                                     }},
                                         ForeignCase{"UnknownKind", [](auto& d) { test::PutPlain(d, 8, {0x86}); }},
                                         ForeignCase{"CountZero", [](auto& d) { test::PutCount(d, 0); }},
                                         ForeignCase{"PlainTextFile", [](auto& d) { d.assign(d.size(), 'T'); }}),
                         [](const auto& testCase) { return testCase.param.name; });

// The refusal keeps its text and gives the system's reason on the next line.
TEST_F(UpgradeDocumentTest, MissingFileOrFolderCannotBeOpened) {
  const std::pair<std::string, std::string> cases[] = {
      {(dir.Path() / "NONE.BIN").string(), "No such file or directory"},
      {dir.Path().string(), "Is a directory"},
  };
  // Neither a missing file nor a folder beeps, unlike a foreign document.
  for (const auto& [p, reason] : cases) {
    const LoadResult result = UpgradeDocument::Open(p, doc);
    EXPECT_EQ(result.status, LoadStatus::CannotOpen);
    // The message is the UnableToOpen text for the path, then a line feed, then the reason.
    EXPECT_EQ(result.message, "Unable to open the document:" + p + "\n" + reason);
    EXPECT_FALSE(result.beep);
    EXPECT_EQ(doc, nullptr);
  }
}

// 255 modules with ids 0 to 254, one byte each, fill the directory to the count the test name
// calls the highest.
TEST_F(UpgradeDocumentTest, HighestModuleCountIsAccepted) {
  DocumentBuilder builder = Document(App, {});
  for (int j = 0; j < 255; ++j) builder.Add(test::Module(static_cast<std::uint16_t>(j), 1));
  const LoadResult result = Open(builder.Build());
  ASSERT_TRUE(result.Loaded()) << result.message;
  EXPECT_EQ(doc->Modules().size(), 255u);
}

}  // namespace
}  // namespace velmo
