// The progress display: figures, and a line that never wraps on the terminal
// whatever the module name and the width.
#include <gtest/gtest.h>

#include <string>

#include "DisplayText.h"
#include "ProgressLine.h"
#include "TextWidth.h"

namespace velmo::cli {
namespace {

Progress Sample(std::string module) {
  Progress p;
  p.phase = "Upgrade";
  p.module = std::move(module);
  p.percent = 42;
  p.bytesDone = 12 * 1024;
  p.length = 29 * 1024;
  p.bytesPerSecond = 1024;
  p.arrows = ">>>";
  return p;
}

TEST(ProgressLineTest, ShowsEveryFigure) {
  const std::string line = ProgressLine(Sample("Main program"), 200);
  EXPECT_EQ(line, "Upgrade  Main program  042% [########            ] 12.0 KiB/29.0 KiB  1.0 KiB/s  0:17 left  >>>");
  EXPECT_EQ(ProgressRecord(Sample("Main program")), "Upgrade  Main program  042%  12.0 KiB/29.0 KiB");
  EXPECT_EQ(DoneRecord(Sample("Main program"), 75), "Upgrade  Main program  done  29.0 KiB in 1:15");
}

TEST(ProgressLineTest, NoSpeedOrTimeLeftBeforeTheyCanBeMeasured) {
  Progress p = Sample("M");
  p.bytesPerSecond.reset();
  const std::string line = ProgressLine(p, 200);
  EXPECT_EQ(line.find("/s"), std::string::npos);
  EXPECT_EQ(line.find("left"), std::string::npos);
}

TEST(ProgressLineTest, FitsTheTerminalWithoutWrapping) {
  // Wide (two-column) characters in the name must not push the line past the edge.
  const std::string wide = "\xE5\x8F\x91\xE5\x8A\xA8\xE6\x9C\xBA\xE7\xB3\xBB\xE7\xBB\x9F\xE7\xA8\x8B\xE5\xBA\x8F";
  for (const std::string& name : {std::string("A very long module name that goes on and on"), wide + wide + wide}) {
    for (std::size_t columns : {20u, 40u, 80u, 100u, 132u}) {
      const std::string line = ProgressLine(Sample(name), columns);
      EXPECT_LE(DisplayWidth(line), columns - 1) << columns << ": " << line;
      EXPECT_TRUE(IsValidUtf8(line)) << columns;  // never cut inside a character
    }
  }
  EXPECT_NE(ProgressLine(Sample("A very long module name that goes on and on"), 60).find("..."), std::string::npos);
}

// As the terminal narrows the bar gives way before the name, and a figure is
// shown whole or not at all ("9.8 KiB/16" would read as 16 bytes).
TEST(ProgressLineTest, NarrowTerminalShortensTheBarAndNeverCutsAFigure) {
  struct Case {
    std::size_t columns;
    std::string line;
  };
  const Case cases[] = {
      {96, "Upgrade  Main program  042% [########            ] 12.0 KiB/29.0 KiB  1.0 KiB/s  0:17 left  >>>"},
      {90, "Upgrade  Main program  042% [#######            ] 12.0 KiB/29.0 KiB  1.0 KiB/s  0:17 left"},
      {66, "Upgrade  Main program  042% [#######          ] 12.0 KiB/29.0 KiB"},
      {50, "Upgrade  Main program  042% 12.0 KiB/29.0 KiB"},
      {42, "Upgrade  Main...  042% 12.0 KiB/29.0 KiB"},
      {36, "Upgrade  042% 12.0 KiB/29.0 KiB"},
      {24, "042% 12.0 KiB/29.0 KiB"},
      {12, "042%"},
      {4, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressLine(Sample("Main program"), c.columns), c.line) << c.columns;
  }
}

TEST(ProgressLineTest, OnANarrowTerminalTheNameOutranksArrowsAndTiming) {
  const std::string line = ProgressLine(Sample("HOST PROGRAM"), 80);
  EXPECT_NE(line.find("HOST PROGRAM"), std::string::npos) << line;
  EXPECT_NE(line.find("12.0 KiB/29.0 KiB"), std::string::npos) << line;
  EXPECT_EQ(line.find(">>>"), std::string::npos) << line;
}

TEST(ProgressLineTest, BarIsFullAtTheEndAndBoundedPastIt) {
  Progress p = Sample("M");
  p.percent = 100;
  p.bytesDone = p.length;
  EXPECT_NE(ProgressLine(p, 200).find("[####################]"), std::string::npos);
  p.percent = 250;  // never more than the bar
  EXPECT_NE(ProgressLine(p, 200).find("[####################]"), std::string::npos);
}

TEST(ProgressLineTest, ByteCountsAndDurations) {
  EXPECT_EQ(ByteCount(0), "0 B");
  EXPECT_EQ(ByteCount(1023), "1023 B");
  EXPECT_EQ(ByteCount(1536), "1.5 KiB");
  EXPECT_EQ(ByteCount(3 * 1024 * 1024), "3.0 MiB");
  EXPECT_EQ(Duration(0), "0:00");
  EXPECT_EQ(Duration(59.6), "1:00");
  EXPECT_EQ(Duration(3723), "1:02:03");
  EXPECT_EQ(Duration(-4), "0:00");
}

TEST(TextWidthTest, WideCharactersTakeTwoColumns) {
  const std::string wide = "\xE5\x8F\x91\xE5\x8A\xA8";  // two CJK characters
  EXPECT_EQ(DisplayWidth("abc"), 3u);
  EXPECT_EQ(DisplayWidth(wide), 4u);
  EXPECT_EQ(FitWidth(wide, 3), "\xE5\x8F\x91");
  EXPECT_EQ(PadRight(wide, 6), wide + "  ");
  EXPECT_EQ(PadRight("abcdef", 4), "abcd");
  // A stray or cut sequence is counted, never read past.
  EXPECT_EQ(DisplayWidth("\xE5\x8F"), 1u);
}

}  // namespace
}  // namespace velmo::cli
