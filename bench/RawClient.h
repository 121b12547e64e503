#pragma once
// The yardstick: a client with no engine at all. It sends a fixed list of
// frames over a raw port and reads each reply with plain blocking calls, so
// the line and the simulator alone set its pace.
#include <cstdint>
#include <string>
#include <vector>

#include "Figures.h"
#include "ScannerModel.h"

namespace velmo::bench {

struct ExchangeStep {
  std::vector<std::uint8_t> frame;
  std::size_t replyLength = 0;
  bool block = false;  // WriteBlock or ReadBlock
};

// The frames a simulator heard from its last handshake on, with the length of
// the reply each one gets: the same exchange again, without the switch before it.
std::vector<ExchangeStep> StepsFrom(const std::vector<ReceivedFrame>& received);

struct RawRunResult {
  std::string error;  // empty when every reply came
  Clock::duration elapsed{};
  std::vector<double> blockRoundTrips;  // seconds from a block frame written to its reply read
  std::vector<double> blockCycles;      // seconds from one block frame written to the next, when adjacent
};

RawRunResult RunRawClient(const std::string& port, int baud, const std::vector<ExchangeStep>& steps);

}  // namespace velmo::bench
