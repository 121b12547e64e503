#include "StationBoard.h"

#include <algorithm>
#include <string_view>

#include "TextWidth.h"

namespace velmo::cli {
namespace {

constexpr std::string_view kClearLine = "\r\x1b[K";   // column 0, erase to the end of the line
constexpr std::string_view kClearBelow = "\r\x1b[J";  // column 0, erase to the end of the screen
constexpr std::size_t kLabelGap = 2;                  // between a port's name and its line

std::string CursorUp(std::size_t lines) { return "\x1b[" + std::to_string(lines) + "A"; }
std::string CursorDown(std::size_t lines) { return "\x1b[" + std::to_string(lines) + "B"; }

void Put(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

}  // namespace

StationBoard::StationBoard(std::FILE* out, std::FILE* err, bool live, int columns, std::vector<std::string> ports)
    : out_(out), err_(err), live_(live), columns_(columns), ports_(std::move(ports)), lines_(ports_.size()) {
  for (const std::string& port : ports_) labelWidth_ = std::max(labelWidth_, DisplayWidth(port));
}

int StationBoard::LineColumns() const {
  const int left = columns_ - static_cast<int>(labelWidth_ + kLabelGap);
  return std::max(left, 20);
}

std::string StationBoard::Label(std::size_t slot) const { return PadRight(ports_[slot], labelWidth_ + kLabelGap); }

std::string StationBoard::BoardLine(std::size_t slot) const {
  // One column short of the width: a full line would wrap on some terminals and shift the board.
  return FitWidth(Label(slot) + lines_[slot], columns_ > 1 ? static_cast<std::size_t>(columns_ - 1) : 0);
}

void StationBoard::Erase() {
  if (!drawn_) return;
  Put(out_, CursorUp(lines_.size()));
  Put(out_, kClearBelow);
  drawn_ = false;
}

void StationBoard::Draw() {
  if (closed_) return;
  for (std::size_t slot = 0; slot < lines_.size(); ++slot) {
    Put(out_, kClearLine);
    Put(out_, BoardLine(slot));
    Put(out_, "\n");
  }
  drawn_ = true;
  std::fflush(out_);
}

void StationBoard::Say(std::size_t slot, const std::string& text, bool toStderr) {
  std::FILE* stream = toStderr ? err_ : out_;
  if (stream == nullptr) return;  // stdout carries the JSON events instead
  std::lock_guard lock(mutex_);
  if (live_) Erase();
  if (out_ != nullptr) std::fflush(out_);
  const std::string name = ports_[slot] + ": ";
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    Put(stream, name);
    Put(stream, std::string_view(text).substr(start, end == std::string::npos ? end : end - start));
    Put(stream, "\n");
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::fflush(stream);
  if (live_) Draw();
}

void StationBoard::Show(std::size_t slot, const std::string& line) {
  if (!live_) return;
  std::lock_guard lock(mutex_);
  if (closed_ || lines_[slot] == line) return;
  lines_[slot] = line;
  if (!drawn_) return Draw();
  // Only this port's line changes: up to it, rewrite it, back down below the board.
  const std::size_t up = lines_.size() - slot;
  Put(out_, CursorUp(up));
  Put(out_, kClearLine);
  Put(out_, BoardLine(slot));
  Put(out_, "\r");
  Put(out_, CursorDown(up));
  std::fflush(out_);
}

void StationBoard::Close() {
  std::lock_guard lock(mutex_);
  if (!live_ || closed_) return;
  // The final state of every port stays on screen above the summary.
  if (!drawn_) Draw();
  closed_ = true;
}

}  // namespace velmo::cli
