// The Windows port list: the fixed COM1..COM9 and every port found besides.
#include <gtest/gtest.h>

#include "ComPortChoices.h"

namespace velmo {
namespace {

std::vector<std::string> Paths(const PortChoices& choices) {
  std::vector<std::string> paths;
  // Paths are collected in entry order, so comparisons check the order too.
  for (const PortChoice& entry : choices.entries) paths.push_back(entry.path);
  return paths;
}

const std::vector<std::string> kFixed = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9"};

// With nothing discovered, only the nine fixed entries are offered, each labelled with its own
// path, and there is no default.
TEST(ComPortChoices, NothingFoundOffersTheNineWithoutADefault) {
  const PortChoices choices = ComPortChoices({}, std::nullopt);
  EXPECT_EQ(Paths(choices), kFixed);
  for (const PortChoice& entry : choices.entries) EXPECT_EQ(entry.label, entry.path);
  EXPECT_TRUE(choices.defaultPath.empty());
  EXPECT_TRUE(choices.typedPathsCount);
}

// COM3 merges into its fixed entry, whose label gains the description after two spaces. Ports
// outside the nine are appended in input order. They go in under their port name, or under their
// device path when they have no name. A default given as a PortInfo becomes its COM name.
TEST(ComPortChoices, PortsFoundBeyondTheNineAreAddedAndMayBeTheDefault) {
  const PortInfo com3{"\\\\.\\COM3", "COM3", "Communications Port (COM3)", false, "Communications Port", ""};
  const PortInfo com12{"\\\\.\\COM12", "COM12", "USB Serial Port (COM12)", true, "USB Serial Port", ""};
  const PortInfo unnamed{"\\\\?\\root#modem#0000", "", "Modem Port", false, "Modem", ""};
  const PortChoices choices = ComPortChoices({unnamed, com3, com12}, com12);

  std::vector<std::string> expected = kFixed;
  expected.push_back("\\\\?\\root#modem#0000");
  expected.push_back("COM12");
  EXPECT_EQ(Paths(choices), expected);
  EXPECT_EQ(choices.entries[2].label, "COM3  Communications Port");
  EXPECT_EQ(choices.entries[4].label, "COM5");
  EXPECT_EQ(choices.entries[9].label, "\\\\?\\root#modem#0000  Modem");
  EXPECT_EQ(choices.entries[10].label, "COM12  USB Serial Port");
  EXPECT_EQ(choices.defaultPath, "COM12");
}

// A default inside the nine adds no entry and is reported as "COM5", not by its device path.
TEST(ComPortChoices, DefaultWithinTheNineIsItsComName) {
  const PortInfo com5{"\\\\.\\COM5", "COM5", "USB Serial Port (COM5)", true, "USB Serial Port", ""};
  const PortChoices choices = ComPortChoices({com5}, com5);
  EXPECT_EQ(Paths(choices), kFixed);
  EXPECT_EQ(choices.defaultPath, "COM5");
}

TEST(ComPortChoices, TheEditTextNamesAnEntryOrAPortOfItsOwn) {
  const PortInfo com12{"\\\\.\\COM12", "COM12", "USB Serial Port (COM12)", true, "USB Serial Port", ""};
  const PortChoices choices = ComPortChoices({com12}, com12);
  struct Case {
    std::string text;
    std::string path;
  };
  // Rows cover several inputs. A label maps to its path, and case is folded. A device prefix on a
  // known port is dropped, and surrounding spaces are trimmed. An unknown COM15 is returned as
  // typed, and a prefixed unknown name keeps its prefix. Blank input gives an empty path.
  const Case cases[] = {
      {"COM12  USB Serial Port", "COM12"},  // a chosen entry shows its label
      {"COM3", "COM3"},
      {"com3", "COM3"},
      {"\\\\.\\COM12", "COM12"},
      {"  COM12 ", "COM12"},
      {"COM15", "COM15"},  // not found: the link opens it as \\.\COM15
      {"\\\\.\\COM15", "\\\\.\\COM15"},
      {"", ""},
      {"   ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PortPathOf(choices, c.text), c.path);
  }
}

}  // namespace
}  // namespace velmo
