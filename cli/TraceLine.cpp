/*
 * Builds one trace line: the protocol state, the direction, the byte count, then each byte as two
 * hex digits.
 */
#include "TraceLine.h"

#include <algorithm>

namespace velmo::cli {

std::string TraceLine(TraceDirection direction, std::span<const std::uint8_t> bytes, int protocolState) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string line = "state " + std::to_string(protocolState);
  // Pads the "state N" label to at least nine characters, so labels up to "state 999" line up.
  line.resize(std::max<std::size_t>(line.size(), 9), ' ');
  line += direction == TraceDirection::Sent ? " sent     " : " received ";
  line += "(" + std::to_string(bytes.size()) + ")";
  for (const std::uint8_t byte : bytes) {
    line += ' ';
    line += kDigits[byte >> 4];
    line += kDigits[byte & 0x0F];
  }
  return line;
}

}  // namespace velmo::cli
