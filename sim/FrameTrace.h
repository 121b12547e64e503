#pragma once
// One line of the frame trace: time since the server started, the command, the bytes.
#include <string>

#include "ScannerModel.h"

namespace velmo {

class FrameTrace {
 public:
  // Long frames show their first bytes and their length.
  static constexpr std::size_t kShownBytes = 16;
  static std::string Line(const ReceivedFrame& frame, SimTime start);
};

}  // namespace velmo
