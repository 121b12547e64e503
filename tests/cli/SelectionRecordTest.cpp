// The remembered module choice: written and read back, and a damaged record
// is no record rather than a wrong choice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SelectionRecord.h"
#include "TempDir.h"

namespace velmo::cli {
namespace {

class SelectionRecordTest : public ::testing::Test {
 protected:
  void Write(const std::string& text) { std::ofstream(dir / SelectionRecord::kFileName, std::ios::binary) << text; }

  test::TempDir temp;
  const std::filesystem::path dir = temp.Path();
};

const std::string kDigest(64, 'a');
const std::string kOtherDigest(64, 'b');

TEST_F(SelectionRecordTest, RoundTrip) {
  EXPECT_FALSE(SelectionRecord::Load(dir));
  const SelectionRecord record{"docs/Ä B.BIN", kDigest, {0, 7, 254}};
  std::error_code error;
  ASSERT_TRUE(record.Save(dir, error)) << error.message();
  const auto loaded = SelectionRecord::Load(dir);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->documentPath, record.documentPath);
  EXPECT_EQ(loaded->documentSha256, kDigest);
  EXPECT_EQ(loaded->modules, record.modules);
}

// The choice belongs to the contents it was made for: a document rebuilt
// under the same name, or a record of an earlier version that names no
// digest, is offered no choice.
TEST_F(SelectionRecordTest, ChoiceBelongsToTheSameContentsOnly) {
  struct Case {
    std::string text;
    std::string digest;
    bool isFor;
  };
  const Case cases[] = {
      {"path=A.BIN\nsha256=" + kDigest + "\nmodules=1,3\n", kDigest, true},
      {"path=A.BIN\nsha256=" + kDigest + "\nmodules=1,3\n", kOtherDigest, false},
      {"path=A.BIN\nmodules=1,3\n", kDigest, false},
      {"path=A.BIN\nmodules=1,3\n", "", false},
  };
  for (const Case& c : cases) {
    Write(c.text);
    const auto loaded = SelectionRecord::Load(dir);
    ASSERT_TRUE(loaded) << c.text;
    EXPECT_EQ(loaded->modules, (std::vector<std::uint8_t>{1, 3}));
    EXPECT_EQ(loaded->IsFor(c.digest), c.isFor) << c.text;
  }
}

TEST_F(SelectionRecordTest, WhatIsNotARecord) {
  for (const char* text :
       {"", "path=A.BIN\n", "path=A.BIN\nmodules=\n", "path=\nmodules=1\n", "path=A.BIN\nmodules=x\n",
        "path=A.BIN\nmodules=255\n", "modules=1\npath=A.BIN\n", "path=A.BIN\nmodules=all\n", "path=A.BIN\nsha256=aa\n",
        "sha256=aa\npath=A.BIN\nmodules=1\n"}) {
    Write(text);
    EXPECT_FALSE(SelectionRecord::Load(dir)) << text;
  }
  EXPECT_FALSE((SelectionRecord{"two\nlines", kDigest, {1}}.Rememberable()));
  EXPECT_FALSE((SelectionRecord{"A.BIN", kDigest, {}}.Rememberable()));
  EXPECT_FALSE((SelectionRecord{"A.BIN", "", {1}}.Rememberable()));  // a file that could not be read again
  EXPECT_FALSE((SelectionRecord{"A.BIN", "a\nb", {1}}.Rememberable()));
  EXPECT_TRUE((SelectionRecord{"A.BIN", kDigest, {1}}.Rememberable()));
}

// A record that cannot be written says why; the one before stays as it was.
TEST_F(SelectionRecordTest, SaveThatFailsGivesTheReason) {
  std::error_code error;
  EXPECT_FALSE((SelectionRecord{"A.BIN", kDigest, {1}}.Save(dir / "NO-SUCH-FOLDER", error)));
  EXPECT_EQ(error, std::errc::no_such_file_or_directory) << error.message();

  std::filesystem::create_directory(dir / SelectionRecord::kFileName);  // the name is taken by a folder
  EXPECT_FALSE((SelectionRecord{"A.BIN", kDigest, {1}}.Save(dir, error)));
  EXPECT_TRUE(error) << "no reason given";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "a temporary file was left behind";
}

}  // namespace
}  // namespace velmo::cli
