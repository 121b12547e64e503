#pragma once
// The time of day that records and events carry.
#include <string>

namespace velmo {

// Now, in UTC, ISO 8601 with milliseconds.
std::string UtcNow();

}  // namespace velmo
