/*
 * Tests SettingsFile: how LoadSettings reads the two factors from CONFIG.INI line by line, how
 * SaveSettings writes them, how KeepInRange pulls them into the slider ranges and reports each
 * change, and how ReadInstructions shows README.TXT. Each case writes its file into a fresh
 * temporary folder and passes only the folder, so SettingsFile itself decides the file names.
 * Loading clamps nothing; range keeping is a separate call made on the loaded values.
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>

#include "SettingsFile.h"
#include "TempDir.h"

namespace velmo {
namespace {

// Binary mode keeps the carriage returns, so saved text can be compared byte for byte with its
// CRLF line ends.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct SettingsCase {
  const char* name;
  std::string content;
  int call, frame;
};

// gtest builds a new fixture for each row, so every row writes into its own empty folder.
class LoadSettings : public testing::TestWithParam<SettingsCase> {
 protected:
  test::TempDir dir;
};

TEST_P(LoadSettings, LineRules) {
  const SettingsCase& c = GetParam();
  dir.Write("CONFIG.INI", c.content);
  const Settings s = SettingsFile::LoadSettings(dir.Path());
  EXPECT_EQ(s.callSpeedFactor, c.call);
  EXPECT_EQ(s.frameSpeedFactor, c.frame);
}

// Lines are read in pieces of at most 99 characters. With k99 + ":77", the first piece has no
// colon and leaves the call factor at 180, and the rest, ":77", is taken as the second line,
// giving a frame factor of 77.
const std::string k99(99, 'x');

// The rows fix the line rules. The first line gives the call factor and the second the frame
// factor, each read after the first colon. A missing line or colon keeps the default of 180 or 20.
// Spaces and tabs, then one sign, may come before the digits, which end at any other character. No
// digits gives 0, as "a:b:300" shows, and values beyond int saturate. Only a line feed or a zero
// byte ends a line.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadSettings,
    testing::Values(SettingsCase{"AsWritten", "Call speed factor:250\r\nFrame speed factor:30\r\n", 250, 30},
                    SettingsCase{"Empty", "", 180, 20},
                    SettingsCase{"SpaceAfterColon", "Call speed factor: 250\nF:\t 40\n", 250, 40},
                    SettingsCase{"NumberEndsAtNonDigit", "C:7a\nF:12.9\n", 7, 12},
                    SettingsCase{"FirstLineWithoutColon", "Call speed factor 250\nFrame:40\n", 180, 40},
                    SettingsCase{"SecondLineWithoutColon", "C:200\nFrame 40\n", 200, 20},
                    SettingsCase{"SecondLineMissing", "C:500", 500, 20},
                    SettingsCase{"NotClamped", "C:500\nF:-7\n", 500, -7},
                    SettingsCase{"EndsRightAfterColon", "C:\r\nF:\r\n", 0, 0},
                    SettingsCase{"NoDigits", "C:abc\nF:+\n", 0, 0}, SettingsCase{"Signs", "C:+160\nF:-0\n", 160, 0},
                    SettingsCase{"OnlyTheFirstColonCounts", "a:b:300\nF:1:2\n", 0, 1},
                    SettingsCase{"TextBeforeColonIgnored", "Frame speed factor:190\nCall speed factor:15\n", 190, 15},
                    SettingsCase{"Saturates", "C:99999999999\nF:-99999999999\n", INT_MAX, INT_MIN},
                    SettingsCase{"LoneCarriageReturnDoesNotEndALine", "C:5\rF:6\n", 5, 20},
                    SettingsCase{"ZeroByteEndsTheLine", std::string("C\0:5\nF:6\n", 9), 180, 6},
                    SettingsCase{"LongFirstLineWithoutColon", k99 + ":77\nF:1\n", 180, 77},
                    SettingsCase{"LongFirstLineRemainderIsTheSecond", "C:1" + std::string(96, 'x') + ":55\nF:1\n", 1,
                                 55},
                    // The 99 characters fill the line; its line feed alone is read as the second line.
                    SettingsCase{"Exactly99CharactersLeaveTheLineFeedAsSecondLine",
                                 "C:2" + std::string(96, 'x') + "\nF:3\n", 2, 20}),
    [](const auto& testCase) { return testCase.param.name; });

// With no CONFIG.INI at all, the same defaults come back as for an empty file.
TEST(SettingsFile, MissingFileGivesTheDefaults) {
  test::TempDir dir;
  const Settings s = SettingsFile::LoadSettings(dir.Path());
  EXPECT_EQ(s.callSpeedFactor, 180);
  EXPECT_EQ(s.frameSpeedFactor, 20);
}

// Saving twice checks that the second write replaces the first completely, and the folder listing
// shows no other file left beside it.
TEST(SettingsFile, SavedInTheExactFormatWithNothingLeftBeside) {
  test::TempDir dir;
  ASSERT_TRUE(SettingsFile::SaveSettings(dir.Path(), Settings{}));
  EXPECT_EQ(ReadAll(dir.Path() / "CONFIG.INI"), "Call speed factor:180\r\nFrame speed factor:20\r\n");
  ASSERT_TRUE(SettingsFile::SaveSettings(dir.Path(), Settings{-5, 200}));
  EXPECT_EQ(ReadAll(dir.Path() / "CONFIG.INI"), "Call speed factor:-5\r\nFrame speed factor:200\r\n");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"CONFIG.INI"});
}

// The int extremes survive a save and a load unchanged, because loading never clamps.
TEST(SettingsFile, SaveAndLoadAgree) {
  test::TempDir dir;
  ASSERT_TRUE(SettingsFile::SaveSettings(dir.Path(), Settings{INT_MIN, INT_MAX}));
  const Settings s = SettingsFile::LoadSettings(dir.Path());
  EXPECT_EQ(s.callSpeedFactor, INT_MIN);
  EXPECT_EQ(s.frameSpeedFactor, INT_MAX);
}

// KeepInRange holds the call factor in 150 to 300 and the frame factor in 0 to 200. It changes the
// settings in place and returns one correction per changed factor, call first. For "C:149\nF:-1"
// both move, to 150 and 0. Sixty nines saturate on load to INT_MAX and INT_MIN, then clamp to 300
// and 0. An empty call value reads as 0 and becomes 150.
TEST(SettingsFile, FactorsOutsideTheSliderRangesAreBroughtIntoThem) {
  struct Case {
    std::string content;
    int call, frame;
    std::vector<std::string_view> corrected;
  };
  const std::string nines(60, '9');
  const Case cases[] = {
      {"C:150\nF:0\n", 150, 0, {}},
      {"C:300\nF:200\n", 300, 200, {}},
      {"C:2147483647\nF:20\n", 300, 20, {"call speed factor"}},
      {"C:180\nF:2147483647\n", 180, 200, {"frame speed factor"}},
      {"C:" + nines + "\nF:-" + nines + "\n", 300, 0, {"call speed factor", "frame speed factor"}},
      {"C:149\nF:-1\n", 150, 0, {"call speed factor", "frame speed factor"}},
      {"C:\nF:201\n", 150, 200, {"call speed factor", "frame speed factor"}},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    dir.Write("CONFIG.INI", c.content);
    Settings settings = SettingsFile::LoadSettings(dir.Path());
    // The copy is taken before KeepInRange overwrites settings, so each correction's read value
    // can be checked against what was loaded.
    const Settings read = settings;
    const std::vector<SpeedCorrection> corrections = SettingsFile::KeepInRange(settings);
    EXPECT_EQ(settings.callSpeedFactor, c.call);
    EXPECT_EQ(settings.frameSpeedFactor, c.frame);
    ASSERT_EQ(corrections.size(), c.corrected.size());
    for (std::size_t i = 0; i < corrections.size(); ++i) {
      const SpeedCorrection& fix = corrections[i];
      EXPECT_EQ(fix.setting, c.corrected[i]);
      // The setting name chooses which loaded value and which range the correction must carry.
      const bool call = fix.setting == "call speed factor";
      EXPECT_EQ(fix.read, call ? read.callSpeedFactor : read.frameSpeedFactor);
      EXPECT_EQ(fix.used, call ? c.call : c.frame);
      EXPECT_EQ(fix.min, call ? 150 : 0);
      EXPECT_EQ(fix.max, call ? 300 : 200);
    }
  }
}

// SaveSettings does not create a missing folder; it returns false instead.
TEST(SettingsFile, MissingFolderIsReportedAsNotWritten) {
  test::TempDir dir;
  EXPECT_FALSE(SettingsFile::SaveSettings(dir.Path() / "missing", Settings{}));
}

// Read writes README.TXT with the given bytes and returns what ReadInstructions makes of it.
class Instructions : public testing::Test {
 protected:
  velmo::Instructions Read(const std::string& content) {
    dir.Write("README.TXT", content);
    return SettingsFile::ReadInstructions(dir.Path());
  }
  test::TempDir dir;
};

TEST_F(Instructions, MissingFileIsNotFound) { EXPECT_FALSE(SettingsFile::ReadInstructions(dir.Path()).found); }

// Only a readable file counts as found; a folder with that name does not.
TEST_F(Instructions, FolderOfThatNameIsNotFound) {
  std::filesystem::create_directory(dir.Path() / "README.TXT");
  EXPECT_FALSE(SettingsFile::ReadInstructions(dir.Path()).found);
}

TEST_F(Instructions, ShownAsTheyAre) {
  const auto i = Read("Line one\r\nZweite Zeile: schön\r\n");
  EXPECT_TRUE(i.found);
  EXPECT_EQ(i.text, "Line one\r\nZweite Zeile: schön\r\n");
}

// An empty file is still found, which tells it apart from a missing one.
TEST_F(Instructions, EmptyFileIsFoundAndEmpty) {
  const auto i = Read("");
  EXPECT_TRUE(i.found);
  EXPECT_EQ(i.text, "");
}

// Bytes that are not UTF-8 are read as GB18030 and returned as UTF-8 text.
TEST_F(Instructions, Gb18030IsDecoded) { EXPECT_EQ(Read("\xD6\xD0\xCE\xC4 README").text, "中文 README"); }

// The first call shows the byte past 10000 dropped; the second shows that a file of exactly 10000
// bytes is kept whole.
TEST_F(Instructions, OnlyTheFirst10000Bytes) {
  EXPECT_EQ(Read(std::string(10000, 'a') + "b").text, std::string(10000, 'a'));
  EXPECT_EQ(Read(std::string(10000, 'a')).text, std::string(10000, 'a'));
}

// The text stops at the first zero byte even though the file goes on.
TEST_F(Instructions, ZeroByteEndsTheText) { EXPECT_EQ(Read(std::string("ab\0cd", 5)).text, "ab"); }

// The limit may split the last character; the file is still read in its own encoding.
struct CutCase {
  const char* name;
  std::string tail;      // bytes 9998.. of the file, beyond the limit too
  std::string expected;  // what is shown after the 9998 'a'
};

class CutInstructions : public Instructions, public testing::WithParamInterface<CutCase> {};

// The 9998-byte head leaves exactly two bytes of the 10000-byte limit for the tail. A two-byte
// character therefore fits whole, while a longer one is dropped rather than shown in part.
TEST_P(CutInstructions, LastCharacterSplitByTheLimit) {
  const std::string head(9998, 'a');
  EXPECT_EQ(Read(head + GetParam().tail).text, head + GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CutInstructions,
                         testing::Values(CutCase{"Utf8ThreeByteAfterOne", "\xE4\xB8\xAD", ""},  // 中 cut after 2 bytes
                                         CutCase{"Utf8AfterAsciiByte", "b\xE4\xB8\xAD", "b"},   // cut after 1 byte
                                         CutCase{"Utf8FitsExactly", "\xC3\xB6", "ö"},           // nothing cut
                                         CutCase{"Gb18030CutInsideCharacter", "\xD6\xD0\xCE\xC4", "中"},
                                         CutCase{"Gb18030FourByteCut", "\xD6\xD0\x81\x30\x81\x30", "中"}),
                         [](const auto& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace velmo
