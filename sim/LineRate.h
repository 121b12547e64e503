#pragma once
// How long bytes take on a serial line: 10 bits per byte (start bit, 8 data
// bits, stop bit). A rate of 0 stands for an instant line.
#include <cstddef>
#include <cstdint>

#include "SimClock.h"

namespace velmo {

class LineRate {
 public:
  static constexpr std::int64_t kBitsPerByte = 10;

  explicit LineRate(int bitsPerSecond = 0) : bitsPerSecond_(bitsPerSecond) {}

  SimDuration Transfer(std::size_t bytes) const {
    if (bitsPerSecond_ <= 0) return SimDuration::zero();
    return SimDuration(static_cast<std::int64_t>(bytes) * kBitsPerByte * 1'000'000'000 / bitsPerSecond_);
  }
  int BitsPerSecond() const { return bitsPerSecond_; }

 private:
  int bitsPerSecond_;
};

}  // namespace velmo
