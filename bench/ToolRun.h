#pragma once
// One session of the real tool, start to end: session control, its loop, the
// link and the session machine, as the terminal front end puts them together.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Figures.h"
#include "Operation.h"
#include "Protocol.h"
#include "SerialLink.h"
#include "SessionView.h"
#include "SpeedFactors.h"

namespace velmo::bench {

struct TracedEvent {
  TraceDirection direction;
  Clock::time_point at;
  std::array<std::uint8_t, 3> head;  // the first bytes: enough to tell a block frame
  std::size_t length;
};

bool IsBlockFrame(const TracedEvent& event);  // WriteBlock or ReadBlock
bool IsHandshake(const TracedEvent& event);

struct ToolRunOptions {
  std::string document;
  std::string port;
  Operation operation = Operation::UpgradeVerify;
  // The bench measures at the quickest pace the tool allows.
  int baud = kQuickBaud;
  int callSpeed = SpeedFactors::kCallMin;
  int frameSpeed = SpeedFactors::kFrameMin;
  Clock::duration limit = std::chrono::minutes(10);
};

struct ToolRunResult {
  std::optional<Ending> ending;  // empty: still running when the limit passed
  std::vector<std::string> messages;
  Clock::duration elapsed{};
  std::vector<TracedEvent> trace;
  double loopCpu = 0;     // processor seconds of the thread that runs the loop
  double monitorCpu = 0;  // processor seconds of the monitor threads, up to their last frame
};

ToolRunResult RunTool(const ToolRunOptions& options);

}  // namespace velmo::bench
