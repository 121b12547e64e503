#include "PatternBytes.h"

namespace velmo {

std::vector<std::uint8_t> PatternBytes(std::size_t count, std::uint32_t seed) {
  // xorshift32; the seed is mixed so that small seeds differ at once and 0 is usable.
  std::uint32_t state = (seed ^ 0x9E3779B9u) * 0x85EBCA6Bu;
  if (state == 0) state = 0x6D2B79F5u;
  std::vector<std::uint8_t> bytes(count);
  for (auto& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

}  // namespace velmo
