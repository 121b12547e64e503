// The files the tool reads and writes, by names outside ASCII and while
// another reader holds them open: the ways the systems differ most.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "AtomicFile.h"
#include "DocumentBuilder.h"
#include "PatternBytes.h"
#include "RegularFile.h"
#include "TempDir.h"
#include "UpgradeDocument.h"
#include "Utf8Path.h"

namespace velmo {
namespace {

// Used both as a folder name and as part of a file name, so each test goes through a path outside
// ASCII.
const std::string kUpgradeFolder = "\xE5\x8D\x87\xE7\xBA\xA7";  // 升级

// c is an int so that EOF stays distinct from a byte of 0xFF.
std::string ReadAll(std::FILE* file) {
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

class FileAccessTest : public testing::Test {
 protected:
  test::TempDir temp;
};

TEST_F(FileAccessTest, DocumentInAFolderWithAChineseNameOpens) {
  // PathFromUtf8 turns the UTF-8 text into a filesystem path, and Utf8FromPath below turns it
  // back. Open takes the UTF-8 form.
  const std::filesystem::path folder = temp.Path() / PathFromUtf8(kUpgradeFolder);
  std::filesystem::create_directory(folder);
  DocumentBuilder builder;
  builder.SetKind(DocumentKind::Host).SetDate("2025.01.31").SetVersion("H2.40");
  builder.Add({0x0101, "HOST PROGRAM", PatternBytes(600, 1)});
  ASSERT_TRUE(builder.WriteTo(folder / "HOST.BIN"));

  const std::string path = Utf8FromPath(folder / "HOST.BIN");
  EXPECT_NE(path.find(kUpgradeFolder), std::string::npos) << "the text of the path is UTF-8";
  std::unique_ptr<UpgradeDocument> document;
  const LoadResult load = UpgradeDocument::Open(path, document);
  ASSERT_TRUE(load.Loaded()) << load.message;
  EXPECT_EQ(document->Version(), "H2.40");
}

// Writes the file, holds it open for reading, then replaces it. The reader still sees the old
// contents, so the write swaps in a new file rather than rewriting the open one, and a fresh open
// sees the new text.
TEST_F(FileAccessTest, FileHeldOpenIsReplacedWhole) {
  const std::filesystem::path file = temp.Path() / PathFromUtf8(kUpgradeFolder + ".INI");
  std::error_code error;
  // The first write runs with no file there yet.
  ASSERT_TRUE(WriteFileAtomically(file, "first", error)) << "no file yet: " << error.message();

  const OpenedFile reader = OpenRegularFile(file);
  ASSERT_NE(reader.file, nullptr) << reader.reason;
  EXPECT_TRUE(WriteFileAtomically(file, "second", error)) << "held by a reader: " << error.message();
  EXPECT_EQ(ReadAll(reader.file), "first") << "the reader keeps what it opened";
  std::fclose(reader.file);

  const OpenedFile again = OpenRegularFile(file);
  ASSERT_NE(again.file, nullptr) << again.reason;
  EXPECT_EQ(ReadAll(again.file), "second");
  std::fclose(again.file);
  EXPECT_EQ(temp.Names().size(), 1u) << "no temporary file is left beside it";
}

}  // namespace
}  // namespace velmo
