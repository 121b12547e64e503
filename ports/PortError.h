#pragma once
#include <stdexcept>
#include <string>

namespace velmo {

// Port discovery failed; the text says where and why.
class PortError : public std::runtime_error {
 public:
  explicit PortError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace velmo
