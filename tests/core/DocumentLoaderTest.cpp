/*
 * Checks how DocumentLoader keeps one open document, the path it last tried and a selection of
 * module indexes across loads. An empty path is refused and changes nothing. Loading the same path
 * again, even spelled in another case, keeps the selection but drops indexes past the new table.
 * Any other path clears the selection, even when that load fails, and the old document is closed
 * before the new one is tried. An empty selection after a load becomes every module.
 */
#include <gtest/gtest.h>

#include "DocumentLoader.h"
#include "TempDir.h"
#include "TestDocuments.h"
#include "Texts.h"

namespace velmo {
namespace {

using Selection = std::vector<std::uint8_t>;

class DocumentLoaderTest : public testing::Test {
 protected:
  // Writing under the same name overwrites the earlier file, which lets a test change a document
  // under a path it has already loaded.
  std::string WriteDocument(std::string_view name, std::initializer_list<std::uint16_t> ids) {
    return dir.Write(name, test::Document(DocumentKind::Application, ids).Build());
  }

  test::TempDir dir;
  DocumentLoader loader;
};

TEST_F(DocumentLoaderTest, EmptySelectionBecomesEveryModule) {
  const LoadResult result = loader.Load(WriteDocument("A.BIN", {255, 17, 1025}));
  ASSERT_TRUE(result.Loaded()) << result.message;
  // A successful load carries no message.
  EXPECT_TRUE(result.message.empty());
  EXPECT_EQ(loader.Selection(), (Selection{0, 1, 2}));
}

TEST_F(DocumentLoaderTest, EmptyPathIsRefusedAndTheOpenDocumentStays) {
  const std::string a = WriteDocument("A.BIN", {255, 17});
  ASSERT_TRUE(loader.Load(a).Loaded());
  loader.SetSelection({1});
  const LoadResult result = loader.Load("");
  EXPECT_EQ(result.status, LoadStatus::NoPath);
  EXPECT_EQ(result.message, "Please input operation document!");
  EXPECT_FALSE(result.beep);
  ASSERT_NE(loader.Document(), nullptr);
  EXPECT_EQ(loader.Document()->Path(), a);
  EXPECT_EQ(loader.RememberedPath(), a);
  // The selection survives as well, so an empty entry leaves the user's choice intact.
  EXPECT_EQ(loader.Selection(), (Selection{1}));
}

// On a file system that ignores case the two names are one file. Either way the loader treats them
// as the same path and keeps the spelling it remembered first.
TEST_F(DocumentLoaderTest, PathDifferingOnlyInCaseKeepsTheSelection) {
  const std::string lower = WriteDocument("doc.bin", {255, 17, 1025});
  const std::string upper = WriteDocument("DOC.BIN", {255, 17, 1025});
  ASSERT_TRUE(loader.Load(lower).Loaded());
  loader.SetSelection({2});
  ASSERT_TRUE(loader.Load(upper).Loaded());
  EXPECT_EQ(loader.Selection(), (Selection{2}));
  EXPECT_EQ(loader.RememberedPath(), lower);
}

TEST_F(DocumentLoaderTest, SamePathAgainKeepsTheSelection) {
  const std::string a = WriteDocument("A.BIN", {255, 17, 1025});
  ASSERT_TRUE(loader.Load(a).Loaded());
  loader.SetSelection({0, 2});
  ASSERT_TRUE(loader.Load(a).Loaded());
  EXPECT_EQ(loader.Selection(), (Selection{0, 2}));
}

TEST_F(DocumentLoaderTest, NewPathThatFailsStillClearsTheSelection) {
  const std::string a = WriteDocument("A.BIN", {255, 17, 1025});
  ASSERT_TRUE(loader.Load(a).Loaded());
  loader.SetSelection({1});
  const std::string missing = (dir.Path() / "MISSING.BIN").string();

  const LoadResult result = loader.Load(missing);
  EXPECT_EQ(result.status, LoadStatus::CannotOpen);
  EXPECT_EQ(result.message, texts::UnableToOpen(missing, "No such file or directory"));
  EXPECT_EQ(loader.RememberedPath(), missing);
  EXPECT_TRUE(loader.Selection().empty());
  EXPECT_EQ(loader.Document(), nullptr);  // the old document was closed first

  ASSERT_TRUE(loader.Load(a).Loaded());
  // The failed load left no selection, so this load selects every module.
  EXPECT_EQ(loader.Selection(), (Selection{0, 1, 2}));
}

TEST_F(DocumentLoaderTest, SecondDocumentReplacesTheFirstAndSelectsAll) {
  ASSERT_TRUE(loader.Load(WriteDocument("A.BIN", {255, 17})).Loaded());
  loader.SetSelection({0});
  const std::string b = WriteDocument("B.BIN", {255, 17, 1025, 1026});
  ASSERT_TRUE(loader.Load(b).Loaded());
  EXPECT_EQ(loader.Document()->Path(), b);
  EXPECT_EQ(loader.Document()->Modules().size(), 4u);
  EXPECT_EQ(loader.Selection(), (Selection{0, 1, 2, 3}));
}

TEST_F(DocumentLoaderTest, RefusedDocumentLeavesNoneOpen) {
  ASSERT_TRUE(loader.Load(WriteDocument("A.BIN", {255})).Loaded());
  auto bytes = test::Document(DocumentKind::Application, {255}).Build();
  // A module count of 0 makes the document refused as Foreign, which also asks for a beep, and the
  // earlier document is gone as well.
  test::PutCount(bytes, 0);
  const std::string b = dir.Write("B.BIN", bytes);
  const LoadResult result = loader.Load(b);
  EXPECT_EQ(result.status, LoadStatus::Foreign);
  EXPECT_TRUE(result.beep);
  EXPECT_EQ(loader.Document(), nullptr);
}

// The same path may name a changed file: the kept choice never points past the new table.
TEST_F(DocumentLoaderTest, KeptSelectionDropsModulesTheDocumentNoLongerHas) {
  const std::string a = WriteDocument("A.BIN", {255, 17, 1025});
  ASSERT_TRUE(loader.Load(a).Loaded());
  loader.SetSelection({0, 2});
  WriteDocument("A.BIN", {255, 17});
  ASSERT_TRUE(loader.Load(a).Loaded());
  // Traced: {0, 2} against a two-module table loses index 2. Then {1} against one module loses
  // everything, and the empty selection becomes {0}.
  EXPECT_EQ(loader.Selection(), (Selection{0}));

  loader.SetSelection({1});
  WriteDocument("A.BIN", {255});
  ASSERT_TRUE(loader.Load(a).Loaded());
  EXPECT_EQ(loader.Selection(), (Selection{0}));  // nothing left of the choice: every module
}

TEST_F(DocumentLoaderTest, CloseReleasesTheTable) {
  ASSERT_TRUE(loader.Load(WriteDocument("A.BIN", {255})).Loaded());
  loader.Close();
  EXPECT_EQ(loader.Document(), nullptr);
}

}  // namespace
}  // namespace velmo
