#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmo {

// Deterministic module data: the same count and seed always give the same bytes.
std::vector<std::uint8_t> PatternBytes(std::size_t count, std::uint32_t seed);

}  // namespace velmo
