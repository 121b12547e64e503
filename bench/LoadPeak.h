#pragma once
// Peak memory of loading a large document, measured in a fresh process of
// this program so that nothing else it did counts.
#include <cstdint>
#include <string>

namespace velmo::bench {

struct LoadPeak {
  std::string error;            // empty when the document loaded
  std::uint64_t beforeKiB = 0;  // resident before the load
  std::uint64_t peakKiB = 0;    // the process's peak after it
  std::size_t modules = 0;
  double seconds = 0;
};

// The child's side: loads `path`, prints one line that MeasureLoadPeak reads.
int LoadAndReport(const std::string& path);
LoadPeak MeasureLoadPeak(const std::string& path);

}  // namespace velmo::bench
