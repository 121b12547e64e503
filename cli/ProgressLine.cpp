#include "ProgressLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "TextWidth.h"
#include "Texts.h"

namespace velmo::cli {
namespace {

constexpr std::size_t kBarCells = 20;
constexpr std::size_t kShortestName = 8;  // below this the name is dropped rather than mangled

std::string Bar(unsigned percent) {
  const std::size_t full = std::min<std::size_t>(percent, 100) * kBarCells / 100;
  return "[" + std::string(full, '#') + std::string(kBarCells - full, ' ') + "]";
}

std::string Format(const char* format, double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

std::string ByteCount(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  if (bytes < 1024 * 1024) return Format("%.1f KiB", bytes / 1024.0);
  return Format("%.1f MiB", bytes / (1024.0 * 1024.0));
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
  const std::string figures = "  " + texts::Percent(p.percent) + " " + Bar(p.percent) + " " + ByteCount(p.bytesDone) +
                              "/" + ByteCount(p.length);
  std::string timing;
  if (p.bytesPerSecond && *p.bytesPerSecond > 0) {
    timing += "  " + ByteCount(static_cast<std::uint64_t>(*p.bytesPerSecond)) + "/s";
    if (p.bytesDone <= p.length) timing += "  " + Duration((p.length - p.bytesDone) / *p.bytesPerSecond) + " left";
  }
  const std::string arrows = p.arrows.empty() ? std::string() : "  " + p.arrows;

  // The last column stays free: writing into it wraps on some terminals.
  const std::size_t room = columns > 1 ? columns - 1 : 0;
  const std::string head = p.phase + "  ";
  // On a narrow terminal the arrows go first, then the timing: the module's name matters more.
  for (const std::string& tail : {figures + timing + arrows, figures + timing, figures}) {
    if (DisplayWidth(head) + DisplayWidth(p.module) + DisplayWidth(tail) <= room) return head + p.module + tail;
  }
  const std::size_t fixed = DisplayWidth(head) + DisplayWidth(figures);
  const std::size_t left = room > fixed ? room - fixed : 0;
  const std::string name = left >= kShortestName ? FitWidth(p.module, left - 3) + "..." : std::string();
  return FitWidth(head + name + figures, room);
}

}  // namespace velmo::cli
