#pragma once
// The --trace output: what a technician sends when asking for help.
#include <cstdint>
#include <span>
#include <string>

#include "SerialLink.h"

namespace velmo::cli {

// "state 12  sent      55 AA 01 ..." : every byte in hexadecimal.
std::string TraceLine(TraceDirection direction, std::span<const std::uint8_t> bytes, int protocolState);

}  // namespace velmo::cli
