#pragma once
#include <atomic>

namespace velmo {

// The two pacing settings. The front end changes them while the monitor reads
// them before every pause, so both are atomics.
struct SpeedFactors {
  static constexpr int kCallMin = 150, kCallMax = 300, kCallDefault = 180;
  static constexpr int kFrameMin = 0, kFrameMax = 200, kFrameDefault = 20;

  std::atomic<int> callSpeedFactor{kCallDefault};    // ms: handshake timer period and call pauses
  std::atomic<int> frameSpeedFactor{kFrameDefault};  // ms: pause before the other frames
};

}  // namespace velmo
