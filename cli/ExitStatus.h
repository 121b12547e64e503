#pragma once
// The terminal's exit status for every way a command can end.
#include <span>
#include <string_view>

#include "SessionView.h"

namespace velmo::cli {

constexpr int kExitCompleted = 0;
constexpr int kExitFailure = 1;  // an unexpected error of the tool itself, or output that was lost
constexpr int kExitUsage = 2;
// As a shell reports a process ended by Ctrl-C; a termination request or a
// hang-up ends the same orderly way and with the same status.
constexpr int kExitStopped = 130;
// Several ports at once and not every scanner completed; one port keeps the statuses of its ending.
constexpr int kExitStationFailed = 12;

struct EndingStatus {
  Ending ending;
  int status;
  std::string_view meaning;
};

// One row per ending of a session; the help text prints the same table.
std::span<const EndingStatus> EndingStatuses();
int ExitStatusFor(Ending ending);

}  // namespace velmo::cli
