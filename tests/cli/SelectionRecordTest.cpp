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

TEST_F(SelectionRecordTest, RoundTrip) {
  EXPECT_FALSE(SelectionRecord::Load(dir));
  const SelectionRecord record{"docs/Ä B.BIN", {0, 7, 254}};
  ASSERT_TRUE(record.Save(dir));
  const auto loaded = SelectionRecord::Load(dir);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->documentPath, record.documentPath);
  EXPECT_EQ(loaded->modules, record.modules);
}

TEST_F(SelectionRecordTest, WhatIsNotARecord) {
  for (const char* text :
       {"", "path=A.BIN\n", "path=A.BIN\nmodules=\n", "path=\nmodules=1\n", "path=A.BIN\nmodules=x\n",
        "path=A.BIN\nmodules=255\n", "modules=1\npath=A.BIN\n", "path=A.BIN\nmodules=all\n"}) {
    Write(text);
    EXPECT_FALSE(SelectionRecord::Load(dir)) << text;
  }
  EXPECT_FALSE((SelectionRecord{"two\nlines", {1}}.Save(dir)));
  EXPECT_FALSE((SelectionRecord{"A.BIN", {}}.Save(dir)));
}

}  // namespace
}  // namespace velmo::cli
