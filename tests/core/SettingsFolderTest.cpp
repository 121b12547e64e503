// Where the window keeps CONFIG.INI and README.TXT: the working directory when
// it holds them, else the user's folder, seeded with the shipped instructions.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "SettingsFolder.h"
#include "TempDir.h"

namespace velmo {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

enum class Chosen { Working, User };

struct FolderCase {
  const char* name;
  std::vector<std::string> inWorking;  // files already in the working directory
  std::string userReadme;              // README.TXT already in the user folder; empty: none
  Chosen chosen;
  std::string readmeAfter;  // README.TXT of the chosen folder afterwards
};

class ChooseFolder : public testing::TestWithParam<FolderCase> {
 protected:
  test::TempDir temp;
  const std::filesystem::path working = temp.Path() / "work";
  const std::filesystem::path user = temp.Path() / "config" / "velmo";
  const std::filesystem::path shipped = temp.Path() / "share" / "README.TXT";
};

TEST_P(ChooseFolder, WorkingDirectoryWithFilesElseUserFolder) {
  const FolderCase& c = GetParam();
  std::filesystem::create_directories(working);
  for (const std::string& name : c.inWorking) std::ofstream(working / name) << "here";
  if (!c.userReadme.empty()) {
    std::filesystem::create_directories(user);
    std::ofstream(user / "README.TXT") << c.userReadme;
  }
  std::filesystem::create_directories(shipped.parent_path());
  std::ofstream(shipped) << "shipped";

  // The first candidate is missing, as beside an installed program.
  const auto folder = SettingsFolder::Choose(working, user, {temp.Path() / "missing" / "README.TXT", shipped});
  EXPECT_EQ(folder, c.chosen == Chosen::Working ? working : user);
  EXPECT_EQ(ReadAll(folder / "README.TXT"), c.readmeAfter);
  if (c.chosen == Chosen::Working && c.userReadme.empty()) {
    EXPECT_FALSE(std::filesystem::exists(user));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChooseFolder,
                         testing::Values(FolderCase{"ReadmeInWorking", {"README.TXT"}, "", Chosen::Working, "here"},
                                         FolderCase{"SettingsOnlyInWorking", {"CONFIG.INI"}, "", Chosen::Working, ""},
                                         FolderCase{"NothingAnywhere", {}, "", Chosen::User, "shipped"},
                                         FolderCase{
                                             "OtherFilesDoNotCount", {"SAMPLE.BIN"}, "", Chosen::User, "shipped"},
                                         FolderCase{"UserReadmeKept", {}, "edited", Chosen::User, "edited"}),
                         [](const testing::TestParamInfo<FolderCase>& param) { return param.param.name; });

TEST(ChooseFolderFallback, WorkingDirectoryWhenTheUserFolderIsUnusable) {
  test::TempDir temp;
  const std::filesystem::path shipped = temp.Write("README.TXT", "shipped");
  std::filesystem::create_directories(temp.Path() / "work");
  const std::filesystem::path working = temp.Path() / "work";
  // Unknown (no HOME), or a file where the folder would go.
  EXPECT_EQ(SettingsFolder::Choose(working, {}, {shipped}), working);
  const std::filesystem::path blocked = temp.Write("config", "a file, not a folder");
  EXPECT_EQ(SettingsFolder::Choose(working, blocked / "velmo", {shipped}), working);
}

TEST(ChooseFolderFallback, UserFolderWithoutInstructionsWhenNoneIsShipped) {
  test::TempDir temp;
  const std::filesystem::path user = temp.Path() / "velmo";
  EXPECT_EQ(SettingsFolder::Choose(temp.Path() / "work", user, {temp.Path() / "missing"}), user);
  EXPECT_TRUE(std::filesystem::is_directory(user));
  EXPECT_FALSE(std::filesystem::exists(user / "README.TXT"));
}

}  // namespace
}  // namespace velmo
