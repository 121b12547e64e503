/*
 * Gives the current time in UTC by splitting the milliseconds since the epoch into whole seconds
 * and a millisecond part.
 */
#include "WallClock.h"

#include <chrono>

#include "UnitRecordJson.h"

namespace velmo {

std::string UtcNow() {
  using namespace std::chrono;
  const auto now = time_point_cast<milliseconds>(system_clock::now());
  const std::int64_t ms = now.time_since_epoch().count();
  // Rounds down instead of toward zero, so the millisecond part stays 0..999: -1500 ms gives -2
  // seconds and 500 ms.
  const std::int64_t seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  return IsoUtc(seconds, static_cast<int>(ms - seconds * 1000));
}

}  // namespace velmo
