#include "ProgressLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "TextWidth.h"
#include "Texts.h"

namespace velmo::cli {
namespace {

constexpr std::size_t kBarCells = 20;
constexpr std::size_t kShortestBar = 5;   // fewer cells say nothing the percentage does not
constexpr std::size_t kShortestName = 8;  // below this the name is dropped rather than mangled
constexpr std::string_view kPartGap = "  ";
constexpr std::string_view kCut = "...";

std::string Bar(unsigned percent, std::size_t cells) {
  const std::size_t full = std::min<std::size_t>(percent, 100) * cells / 100;
  return "[" + std::string(full, '#') + std::string(cells - full, ' ') + "]";
}

std::string Format(const char* format, double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// What the progress line shows; each part is whole or absent.
struct LineParts {
  bool arrows = true;
  bool timing = true;
  bool phase = true;
  bool counts = true;
  std::size_t barCells = kBarCells;      // 0: no bar
  std::optional<std::size_t> nameWidth;  // none: the whole name; 0: no name
};

std::string ShortenedName(const std::string& name, std::optional<std::size_t> width) {
  if (!width || DisplayWidth(name) <= *width) return name;
  if (*width <= kCut.size()) return std::string();
  std::string kept = FitWidth(name, *width - kCut.size());
  kept.erase(kept.find_last_not_of(' ') + 1);  // "Main..." rather than "Main ..."
  return kept + std::string(kCut);
}

std::string Compose(const Progress& p, const LineParts& parts) {
  std::string figures = texts::Percent(p.percent);
  if (parts.barCells > 0) figures += " " + Bar(p.percent, parts.barCells);
  if (parts.counts) figures += " " + ByteCount(p.bytesDone) + "/" + ByteCount(p.length);
  std::vector<std::string> pieces;
  if (parts.phase) pieces.push_back(p.phase);
  pieces.push_back(ShortenedName(p.module, parts.nameWidth));
  pieces.push_back(figures);
  if (parts.timing && p.bytesPerSecond && *p.bytesPerSecond > 0) {
    pieces.push_back(ByteCount(static_cast<std::uint64_t>(*p.bytesPerSecond)) + "/s");
    if (p.bytesDone <= p.length) pieces.push_back(Duration((p.length - p.bytesDone) / *p.bytesPerSecond) + " left");
  }
  if (parts.arrows) pieces.push_back(p.arrows);
  std::string line;
  for (const std::string& piece : pieces) {
    if (piece.empty()) continue;
    if (!line.empty()) line += kPartGap;
    line += piece;
  }
  return line;
}

// The line with as many bar cells as fit, when that is at least the shortest bar.
std::optional<std::string> WithWidestBar(const Progress& p, LineParts& parts, std::size_t room) {
  parts.barCells = 0;
  const std::size_t barFrame = std::string_view(" []").size();
  const std::size_t width = DisplayWidth(Compose(p, parts)) + barFrame;
  if (room < width + kShortestBar) return std::nullopt;
  parts.barCells = std::min(kBarCells, room - width);
  return Compose(p, parts);
}

}  // namespace

std::string ByteCount(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  if (bytes < 1024 * 1024) return Format("%.1f KiB", static_cast<double>(bytes) / 1024.0);
  return Format("%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
}

std::string Duration(double seconds) {
  const auto total = static_cast<long long>(std::llround(std::max(seconds, 0.0)));
  char buffer[32];
  if (total >= 3600) {
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
  } else {
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", total / 60, total % 60);
  }
  return buffer;
}

std::string ProgressRecord(const Progress& p) {
  return p.phase + "  " + p.module + "  " + texts::Percent(p.percent) + "  " + ByteCount(p.bytesDone) + "/" +
         ByteCount(p.length);
}

std::string DoneRecord(const Progress& p, double seconds) {
  return p.phase + "  " + p.module + "  done  " + ByteCount(p.length) + " in " + Duration(seconds);
}

std::string ProgressLine(const Progress& p, std::size_t columns) {
  // The last column stays free: writing into it wraps on some terminals.
  const std::size_t room = columns > 1 ? columns - 1 : 0;
  const auto fits = [room](const std::string& line) { return DisplayWidth(line) <= room; };

  // Given up in this order as the terminal narrows: the arrows, the bar down
  // to a stub, the timing, the rest of the bar, the name bit by bit, the
  // phase, the byte counts. The percentage stays; a number is never cut.
  LineParts parts;
  if (const std::string line = Compose(p, parts); fits(line)) return line;
  parts.arrows = false;
  if (const std::string line = Compose(p, parts); fits(line)) return line;
  if (auto line = WithWidestBar(p, parts, room)) return *line;
  parts.timing = false;
  if (auto line = WithWidestBar(p, parts, room)) return *line;
  parts.barCells = 0;
  parts.nameWidth = 0;
  const std::size_t withoutName = DisplayWidth(Compose(p, parts)) + kPartGap.size();
  if (room >= withoutName + kShortestName) {
    parts.nameWidth = room - withoutName;
    return Compose(p, parts);
  }
  if (const std::string line = Compose(p, parts); fits(line)) return line;
  parts.phase = false;
  if (const std::string line = Compose(p, parts); fits(line)) return line;
  parts.counts = false;
  if (const std::string line = Compose(p, parts); fits(line)) return line;
  return std::string();  // not even the percentage fits: better nothing than a cut figure
}

}  // namespace velmo::cli
