#pragma once
// Small helpers for reporting: percentiles, processor clocks, resident memory.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <vector>

namespace velmo::bench {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration);
// The value below which `fraction` of the samples lie (nearest rank); 0 for none.
double Percentile(std::vector<double> samples, double fraction);
// Processor seconds on `clock` (CLOCK_PROCESS_CPUTIME_ID, a thread's clock).
double CpuSeconds(clockid_t clock);
// The kernel's figures for this process, in KiB: resident now and at its peak.
std::uint64_t ResidentKiB();
std::uint64_t PeakResidentKiB();

}  // namespace velmo::bench
