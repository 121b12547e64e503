#pragma once
#include <algorithm>
#include <atomic>

namespace velmo {

// The two pacing settings. The front end changes them while the monitor reads
// them before every pause, so both are atomics.
struct SpeedFactors {
  static constexpr int kCallMin = 150, kCallMax = 300, kCallDefault = 180;
  static constexpr int kFrameMin = 0, kFrameMax = 200, kFrameDefault = 20;

  // The sliders' ranges. A value beyond them stalls the exchange (a pause of
  // days) or makes the scanner look silent, whoever wrote it.
  static int CallInRange(int ms) { return std::clamp(ms, kCallMin, kCallMax); }
  static int FrameInRange(int ms) { return std::clamp(ms, kFrameMin, kFrameMax); }

  std::atomic<int> callSpeedFactor{kCallDefault};    // ms: handshake timer period and call pauses
  std::atomic<int> frameSpeedFactor{kFrameDefault};  // ms: pause before the other frames
};

}  // namespace velmo
