/*
 * Each case edits one copy of a sound three-module document, writes it out and opens it. The open
 * must be refused as Damaged, with a beep and no document. The message must begin with the path
 * and " is damaged: " and end with a detail naming the fault. The cases cover the file size, the
 * module count, the length of the directory, text fields with no terminating zero, and module
 * offsets. A last test keeps the path at the front even for the cheapest refusal.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "TestDocuments.h"
#include "UpgradeDocument.h"

namespace velmo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Three modules of 10 bytes: directory ends at 369, the file has 399 bytes.
Bytes Sound() { return test::Document(DocumentKind::Application, {255, 17, 1025}, 10).Build(); }

// A captureless lambda converts to the plain function pointer used for the edit.
struct DamageCase {
  const char* name;
  void (*edit)(Bytes&);
  std::string detail;  // what the message says after "<path> is damaged: "
};

class DamagedDocument : public testing::TestWithParam<DamageCase> {
 protected:
  test::TempDir dir;
};

TEST_P(DamagedDocument, RefusedWithAMessageThatNamesTheFault) {
  const DamageCase& c = GetParam();
  Bytes bytes = Sound();
  c.edit(bytes);
  const std::string path = dir.Write("DOC.BIN", bytes);
  std::unique_ptr<UpgradeDocument> doc;
  const LoadResult result = UpgradeDocument::Open(path, doc);
  EXPECT_EQ(result.status, LoadStatus::Damaged);
  // The message is split at its first ": ". The part before must be the path plus the fixed words,
  // and the rest must equal the case's detail.
  EXPECT_EQ(result.message.substr(0, result.message.find(": ") + 2), path + " is damaged: ");
  EXPECT_EQ(result.message.substr(result.message.find(": ") + 2), c.detail);
  EXPECT_TRUE(result.beep);
  EXPECT_EQ(doc, nullptr);
}

// Returns n letters cycling from first: 20 gives the first twenty letters, while 100 wraps around
// the alphabet several times.
std::string Letters(char first, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(first + i % 26);
  return s;
}

// The numbers follow from the layout the cases use. The header is 51 bytes and each directory
// entry is 106 bytes, so three entries end at 369. Three 10-byte modules then sit at offsets 369,
// 379 and 389, giving 399 bytes in all. A count of 255 needs 51 + 255 × 106 = 27081 bytes. The
// date field starts at byte 9 and the version at byte 29, each 20 bytes long. A module name is 100
// bytes, starting 2 bytes into its entry.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedDocument,
    testing::Values(
        DamageCase{"Empty", [](Bytes& d) { d.clear(); }, "the file is empty."},
        DamageCase{"FiveBytes", [](Bytes& d) { d.resize(5); },
                   "the file ends after 5 bytes, inside the 51-byte header."},
        DamageCase{"HeaderCut", [](Bytes& d) { d.resize(30); },
                   "the file ends after 30 bytes, inside the 51-byte header."},
        DamageCase{"CountNegative", [](Bytes& d) { test::PutCount(d, -1); },
                   "the module count is -1; a document holds 1 to 255 modules."},
        DamageCase{"CountMostNegative", [](Bytes& d) { test::PutCount(d, -32768); },
                   "the module count is -32768; a document holds 1 to 255 modules."},
        DamageCase{"Count256", [](Bytes& d) { test::PutCount(d, 256); },
                   "the module directory lists 256 modules, more than the 255 this program can select."},
        DamageCase{"CountHighest", [](Bytes& d) { test::PutCount(d, 32767); },
                   "the module directory lists 32767 modules, more than the 255 this program can select."},
        DamageCase{"DirectoryLargerThanFile", [](Bytes& d) { test::PutCount(d, 255); },
                   "the module directory runs past the end of the file (needs 27081 bytes, the file has 399)."},
        DamageCase{"DirectoryCut", [](Bytes& d) { d.resize(200); },
                   "the module directory runs past the end of the file (needs 369 bytes, the file has 200)."},
        DamageCase{
            "DateUnterminated", [](Bytes& d) { test::FillField(d, 9, 20, 'A'); },
            "the date field has no terminating zero within its 20 bytes (it reads \"" + Letters('A', 20) + "\")."},
        DamageCase{
            "VersionUnterminated", [](Bytes& d) { test::FillField(d, 29, 20, 'a'); },
            "the version field has no terminating zero within its 20 bytes (it reads \"" + Letters('a', 20) + "\")."},
        DamageCase{"DateUnterminatedInGb18030",
                   [](Bytes& d) {
                     // Ten two-byte pairs fill all 20 bytes of the date field. The expected detail
                     // shows ten characters, one per pair, so the field is shown as decoded text
                     // rather than as raw bytes.
                     for (std::size_t i = 9; i < 29; i += 2) test::PutPlain(d, i, {0xD6, 0xD0});
                   },
                   "the date field has no terminating zero within its 20 bytes (it reads "
                   "\"中中中中中中中中中中\")."},
        DamageCase{"NameUnterminated", [](Bytes& d) { test::FillField(d, 51 + 106 + 2, 100, 'A'); },
                   "the name of module 2 of 3 has no terminating zero within its 100 bytes (it reads \"" +
                       Letters('A', 100) + "\")."},
        DamageCase{"OffsetInsideDirectory", [](Bytes& d) { test::PutModuleOffset(d, 0, 300); },
                   "module 1 of 3 begins at offset 300, inside the header and module directory (they end at "
                   "offset 369)."},
        DamageCase{"OffsetZero", [](Bytes& d) { test::PutModuleOffset(d, 1, 0); },
                   "module 2 of 3 begins at offset 0, inside the header and module directory (they end at "
                   "offset 369)."},
        DamageCase{"OffsetBeyondEnd", [](Bytes& d) { test::PutModuleOffset(d, 2, 5000); },
                   "module 3 of 3 begins at offset 5000, but the file has only 399 bytes."},
        DamageCase{"OffsetFarBeyondEnd", [](Bytes& d) { test::PutModuleOffset(d, 2, 0xFFFFFFFF); },
                   "module 3 of 3 begins at offset 4294967295, but the file has only 399 bytes."},
        DamageCase{"OffsetOneBeyondEnd", [](Bytes& d) { test::PutModuleOffset(d, 2, 400); },
                   "module 3 of 3 begins at offset 400, but the file has only 399 bytes."},
        DamageCase{"OffsetsDescend",
                   [](Bytes& d) { test::PutModuleOffset(d, 0, 385), test::PutModuleOffset(d, 1, 380); },
                   "module 2 of 3 begins at offset 380, before module 1 at offset 385 (modules must follow "
                   "one another in the file)."},
        DamageCase{"DataCut", [](Bytes& d) { d.resize(375); },
                   "module 2 of 3 begins at offset 379, but the file has only 375 bytes."}),
    [](const auto& testCase) { return testCase.param.name; });

// The cheapest refusal still names the path the operator typed.
TEST(DamagedDocumentMessage, StartsWithThePath) {
  // A path with a space in it still leads the message word for word.
  test::TempDir dir;
  const std::string path = dir.Write("Odd Name.BIN", Bytes{});
  std::unique_ptr<UpgradeDocument> doc;
  EXPECT_EQ(UpgradeDocument::Open(path, doc).message, path + " is damaged: the file is empty.");
}

}  // namespace
}  // namespace velmo
