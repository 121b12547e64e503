/*
 * Reporting arithmetic: nearest-rank percentiles over a sorted copy of the samples, processor
 * seconds read through clock_gettime, and resident sizes in KiB read from /proc/self/status, where
 * VmRSS is the current and VmHWM the peak value.
 */
#include "Figures.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

namespace velmo::bench {
namespace {

std::uint64_t StatusField(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // Matches "Name:" at the start of a line; stoull skips the spaces and stops at " kB", so
    // "VmRSS:   5120 kB" gives 5120.
    if (line.rfind(name + ":", 0) == 0) return std::stoull(line.substr(name.size() + 1));
  }
  return 0;
}

}  // namespace

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

double Percentile(std::vector<double> samples, double fraction) {
  if (samples.empty()) return 0;
  std::ranges::sort(samples);
  // With 100 samples, 0.99 gives rank 99, which is samples[98]; 0 gives rank 0, which is clamped
  // to 1, the smallest sample.
  const auto rank = static_cast<std::size_t>(std::ceil(fraction * double(samples.size())));
  return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

double CpuSeconds(clockid_t clock) {
  timespec now{};
  if (clock_gettime(clock, &now) != 0) return 0;
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

std::uint64_t ResidentKiB() { return StatusField("VmRSS"); }
std::uint64_t PeakResidentKiB() { return StatusField("VmHWM"); }

}  // namespace velmo::bench
