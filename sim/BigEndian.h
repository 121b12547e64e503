#pragma once
// Multi-byte numbers on the line and in the memory file are big-endian.
#include <cstdint>
#include <span>

namespace velmo {

inline std::uint32_t BigEndian32(std::span<const std::uint8_t, 4> bytes) {
  return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
         static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

}  // namespace velmo
