#pragma once
// Time as the simulated scanner sees it. The model never reads a clock: the
// server passes the current time in and executes the times the model returns.
#include <chrono>

namespace velmo {

using SimClock = std::chrono::steady_clock;
using SimTime = SimClock::time_point;
using SimDuration = std::chrono::nanoseconds;

}  // namespace velmo
