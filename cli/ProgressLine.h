#pragma once
// The text of the progress display: one line redrawn in place on a terminal,
// plain records otherwise.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::cli {

struct Progress {
  std::string phase;   // "Upgrade", "Verify", "Erasure"
  std::string module;  // display name
  unsigned percent = 0;
  std::uint32_t bytesDone = 0;
  std::uint32_t length = 0;
  std::optional<double> bytesPerSecond;  // none until it can be measured
  std::string arrows;
};

// "Upgrade  Main program  042% [########            ] 12.0 KiB/29.0 KiB  1.2 KiB/s  0:14 left  >>>"
// fitted into `columns` by shortening the module name.
std::string ProgressLine(const Progress& progress, std::size_t columns);
// "Upgrade  Main program  040%  12.0 KiB/29.0 KiB"
std::string ProgressRecord(const Progress& progress);
// "Upgrade  Main program  done  29.0 KiB in 0:14"
std::string DoneRecord(const Progress& progress, double seconds);

std::string ByteCount(std::uint64_t bytes);  // "512 B", "12.0 KiB", "1.5 MiB"
std::string Duration(double seconds);        // "0:14", "1:02:03"

}  // namespace velmo::cli
