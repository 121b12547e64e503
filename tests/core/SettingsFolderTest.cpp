// Where CONFIG.INI, SELECTION.INI and UPGRADES.JSONL live: the working
// directory when it holds any of them, else the user's folder, never the
// program's own folder; and the instructions a chosen folder is given.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "SettingsFolder.h"
#include "TempDir.h"

namespace velmo {
namespace {

// Binary mode lets the copied README.TXT be compared byte for byte.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Which of the two candidate folders a case expects to be chosen.
enum class Chosen { Working, User };

struct FolderCase {
  const char* name;
  std::vector<std::string> inWorking;  // entries already there; a trailing '/' makes a folder
  // When true, the working directory is also passed as the program's folder, which must rule it
  // out.
  bool workingIsProgramFolder;
  Chosen chosen;
};

// The user folder starts absent and two levels deep, so whether Make created it shows which folder
// was taken.
class ChooseFolder : public testing::TestWithParam<FolderCase> {
 protected:
  test::TempDir temp;
  const std::filesystem::path working = temp.Path() / "work";
  const std::filesystem::path user = temp.Path() / "config" / "velmo";
};

// Choose is called first and must create nothing. Make then returns the same folder and creates
// the user folder only when that is the choice.
TEST_P(ChooseFolder, TechniciansFolderElseUserFolder) {
  const FolderCase& c = GetParam();
  std::filesystem::create_directories(working);
  for (const std::string& name : c.inWorking) {
    if (name.back() == '/') {
      std::filesystem::create_directories(working / name);
    } else {
      // Only the entry's existence matters; its content is never read.
      std::ofstream(working / name) << "here";
    }
  }
  // Otherwise a separate bin path, which is never created, is passed as the program folder.
  const SettingsFolder::Places places{working, user, c.workingIsProgramFolder ? working : temp.Path() / "bin"};

  EXPECT_EQ(SettingsFolder::Choose(places), c.chosen == Chosen::Working ? working : user);
  EXPECT_FALSE(std::filesystem::exists(user)) << "choosing makes nothing";
  EXPECT_EQ(SettingsFolder::Make(places), c.chosen == Chosen::Working ? working : user);
  EXPECT_EQ(std::filesystem::is_directory(user), c.chosen == Chosen::User);
}

// Any entry named CONFIG.INI, SELECTION.INI or UPGRADES.JSONL keeps the working directory, even
// when that entry is a folder. README.TXT or other files alone do not keep it, and being the
// program folder overrules everything.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseFolder,
    testing::Values(FolderCase{"NothingThere", {}, false, Chosen::User},
                    FolderCase{"SettingsKeepIt", {"CONFIG.INI"}, false, Chosen::Working},
                    FolderCase{"ModuleChoiceKeepsIt", {"SELECTION.INI"}, false, Chosen::Working},
                    FolderCase{"RecordsKeepIt", {"UPGRADES.JSONL"}, false, Chosen::Working},
                    FolderCase{"AnyKindOfEntryKeepsIt", {"SELECTION.INI/"}, false, Chosen::Working},
                    FolderCase{"InstructionsAloneDoNot", {"README.TXT"}, false, Chosen::User},
                    FolderCase{"DocumentsDoNot", {"SAMPLE.BIN"}, false, Chosen::User},
                    FolderCase{
                        "NeverTheProgramFolder", {"README.TXT", "CONFIG.INI", "UPGRADES.JSONL"}, true, Chosen::User},
                    FolderCase{"ProgramFolderWithoutSettings", {"README.TXT"}, true, Chosen::User}),
    [](const testing::TestParamInfo<FolderCase>& param) { return param.param.name; });

// Make falls back to the working directory even when it is also the program folder. Choose still
// names a user folder that a file blocks, because only Make tries to create it and falls back when
// that fails.
TEST(ChooseFolderFallback, WorkingDirectoryWhenTheUserFolderIsUnusable) {
  test::TempDir temp;
  std::filesystem::create_directories(temp.Path() / "work");
  const std::filesystem::path working = temp.Path() / "work";
  // Unknown (no HOME), or a file where the folder would go.
  EXPECT_EQ(SettingsFolder::Make({working, {}, {}}), working);
  EXPECT_EQ(SettingsFolder::Make({working, {}, working}), working) << "there is nowhere else";
  // Write returns the path of the file it made, so blocked is a file sitting where the config
  // folder would go.
  const std::filesystem::path blocked = temp.Write("config", "a file, not a folder");
  EXPECT_EQ(SettingsFolder::Choose({working, blocked / "velmo", {}}), blocked / "velmo");
  EXPECT_EQ(SettingsFolder::Make({working, blocked / "velmo", {}}), working);
}

struct InstructionsCase {
  const char* name;
  std::string already;  // README.TXT in the folder before; empty: none
  bool shippedReadable;
  std::string after;  // empty: still none
};

class ProvideInstructions : public testing::TestWithParam<InstructionsCase> {};

// ProvideInstructions copies a shipped README.TXT into the folder only when none is there yet. An
// existing copy, even an edited one, is left alone, and with no readable candidate nothing is
// written.
TEST_P(ProvideInstructions, CopiedOnlyWhereMissing) {
  const InstructionsCase& c = GetParam();
  test::TempDir temp;
  const std::filesystem::path folder = temp.Path() / "velmo";
  std::filesystem::create_directories(folder);
  if (!c.already.empty()) std::ofstream(folder / "README.TXT") << c.already;
  const std::filesystem::path shipped = temp.Path() / "share" / "README.TXT";
  if (c.shippedReadable) {
    std::filesystem::create_directories(shipped.parent_path());
    std::ofstream(shipped) << "shipped";
  }

  // The first candidate is missing, as beside an installed program.
  SettingsFolder::ProvideInstructions(folder, {temp.Path() / "missing" / "README.TXT", shipped});
  EXPECT_EQ(std::filesystem::exists(folder / "README.TXT"), !c.after.empty());
  if (!c.after.empty()) {
    EXPECT_EQ(ReadAll(folder / "README.TXT"), c.after);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProvideInstructions,
                         testing::Values(InstructionsCase{"Missing", "", true, "shipped"},
                                         InstructionsCase{"EditedCopyKept", "edited", true, "edited"},
                                         InstructionsCase{"NoneShipped", "", false, ""}),
                         [](const testing::TestParamInfo<InstructionsCase>& param) { return param.param.name; });

}  // namespace
}  // namespace velmo
