/*
 * Formats one received frame as a trace line. The line holds the seconds since `start`,
 * right-aligned in ten columns with milliseconds, then the command name or "handshake", then at
 * most kShownBytes bytes in hex.
 */
#include "FrameTrace.h"

#include <cstdio>

#include "CommandNames.h"

namespace velmo {

std::string FrameTrace::Line(const ReceivedFrame& frame, SimTime start) {
  const double seconds = std::chrono::duration<double>(frame.at - start).count();
  char head[64];
  std::snprintf(head, sizeof head, "%10.3f s  ", seconds);
  std::string line = head;
  // The command code is the third byte, after the two-byte length field. A shorter frame looks up
  // code 0.
  line += frame.handshake ? "handshake" : std::string(CommandNames::Name(frame.bytes.size() > 2 ? frame.bytes[2] : 0));
  line += ' ';
  for (std::size_t i = 0; i < frame.bytes.size() && i < kShownBytes; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", frame.bytes[i]);
    line += hex;
  }
  if (frame.bytes.size() > kShownBytes) line += " ... (" + std::to_string(frame.bytes.size()) + " bytes)";
  return line;
}

}  // namespace velmo
