#pragma once
// The error of the simulator layer: bad options, an unreadable memory file, a
// pseudo-terminal that would not open. Carries the cause in words.
#include <stdexcept>
#include <string>

namespace velmo {

class SimError : public std::runtime_error {
 public:
  explicit SimError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace velmo
