#pragma once
// The screen of several ports at once. On a terminal every port has one line
// at the bottom, redrawn in place, and what a port says goes above them;
// otherwise every line goes out as it is said, led by its port's name. Any
// thread: one lock keeps lines whole and the board in one piece.
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace velmo::cli {

class StationBoard {
 public:
  // No `out`: only the lines for stderr are said (stdout carries JSON events).
  StationBoard(std::FILE* out, std::FILE* err, bool live, int columns, std::vector<std::string> ports);

  bool Live() const { return live_; }
  // Columns left on a port's board line after its name.
  int LineColumns() const;

  // A line of the port's own, above the board (each line of a longer text is led by the name).
  void Say(std::size_t slot, const std::string& text, bool toStderr);
  // The port's line on the board; nothing when not live.
  void Show(std::size_t slot, const std::string& line);
  // Takes the board off the screen for what follows it (the summary).
  void Close();

 private:
  std::string Label(std::size_t slot) const;
  std::string BoardLine(std::size_t slot) const;
  void Erase();
  void Draw();

  std::mutex mutex_;
  std::FILE* out_;
  std::FILE* err_;
  const bool live_;
  const int columns_;
  const std::vector<std::string> ports_;
  std::size_t labelWidth_ = 0;
  std::vector<std::string> lines_;
  bool drawn_ = false;
  bool closed_ = false;
};

}  // namespace velmo::cli
