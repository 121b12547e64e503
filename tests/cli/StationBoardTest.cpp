// The screen of several ports: what a terminal shows after the board's
// output, played through a small screen model, and the plain lines otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "StationBoard.h"

namespace velmo::cli {
namespace {

// Flushing before rewinding makes sure buffered writes are in the file when it is read back from
// the start.
std::string Text(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

// Plays the few controls the board writes (carriage return, line feed, cursor
// up and down, erase to the end of the line or the screen) onto rows of text.
std::vector<std::string> Screen(const std::string& bytes) {
  // The model starts with one empty row. A line feed past the last row adds a row; cursor movement
  // never adds one.
  std::vector<std::string> rows(1);
  std::size_t row = 0, column = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      if (++row == rows.size()) rows.emplace_back();
      column = 0;
    } else if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t end = i + 2;
      int count = 0;
      while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end])))
        count = count * 10 + (bytes[end++] - '0');
      const char command = bytes[end];
      // Cursor up stops at row 0; cursor down stops at the last row that exists.
      if (command == 'A') row -= std::min<std::size_t>(row, std::size_t(count));
      if (command == 'B') row = std::min(rows.size() - 1, row + std::size_t(count));
      // K cuts the current row at the cursor. J does the same and also drops every row below it.
      if (command == 'K') rows[row].resize(std::min(rows[row].size(), column));
      if (command == 'J') {
        rows[row].resize(std::min(rows[row].size(), column));
        rows.resize(row + 1);
      }
      // Setting i to the command letter lets the loop's increment step past it.
      i = end;
    } else {
      // A byte past the end of its row pads the gap with spaces; otherwise it overwrites what is
      // there.
      if (rows[row].size() <= column) rows[row].resize(column + 1, ' ');
      rows[row][column++] = c;
    }
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

class StationBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    out = std::tmpfile();
    err = std::tmpfile();
    ASSERT_TRUE(out && err);
  }
  void TearDown() override {
    std::fclose(out);
    std::fclose(err);
  }
  std::FILE* out = nullptr;
  std::FILE* err = nullptr;
};

TEST_F(StationBoardTest, OnATerminalEveryPortKeepsOneLineBelowWhatWasSaid) {
  // Here out and err are the same file, so both kinds of message reach one screen. The board is in
  // terminal mode, 40 columns wide.
  StationBoard board(out, out, true, 40, {"/dev/a", "/dev/bb"});
  board.Show(0, "Upgrade 010%");
  board.Show(1, "Waiting");
  board.Say(1, "Scanner write error!\nModule MAIN, block 3", true);
  board.Show(0, "Upgrade 020% and a line far too long for the forty columns");
  board.Say(0, "Upgradeoperation complete!", false);
  board.Show(1, "Scanner write error!");
  board.Close();
  // Said lines stay above, in the order they were said. Below them, each port keeps one live line
  // in port order. Names are padded to the longest one, and each line is cut to 39 columns.
  EXPECT_EQ(Screen(Text(out)), (std::vector<std::string>{
                                   "/dev/bb: Scanner write error!",
                                   "/dev/bb: Module MAIN, block 3",
                                   "/dev/a: Upgradeoperation complete!",
                                   "/dev/a   Upgrade 020% and a line far to",  // one column short: no wrap
                                   "/dev/bb  Scanner write error!",
                               }));
}

TEST_F(StationBoardTest, OtherwiseEveryLineIsLedByItsPort) {
  // Without terminal mode there are no live lines, and the last argument of Say picks err or out.
  StationBoard board(out, err, false, 80, {"/dev/a", "/dev/b"});
  board.Show(0, "Upgrade 010%");
  board.Say(1, "Scanner write error!\nModule MAIN, block 3", true);
  board.Say(0, "Upgradeoperation complete!", false);
  board.Close();
  // Show's text never reaches either stream in this mode.
  EXPECT_EQ(Text(out), "/dev/a: Upgradeoperation complete!\n");
  EXPECT_EQ(Text(err), "/dev/b: Scanner write error!\n/dev/b: Module MAIN, block 3\n");
}

}  // namespace
}  // namespace velmo::cli
