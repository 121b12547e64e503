/*
 * Maps each way a session can end to a process exit status and a one-line meaning, all from one
 * fixed table. ExitStatusFor searches that table, and the help text lists the same table through
 * EndingStatuses.
 */
#include "ExitStatus.h"

#include <algorithm>
#include <array>

namespace velmo::cli {
namespace {

// Each ending has exactly one row. Rows 3 to 11 are consecutive, and no row shares a number with
// the header's 0, 1, 2, 12 or 130.
constexpr std::array<EndingStatus, 11> kStatuses = {{
    {Ending::Completed, kExitCompleted, "the operation completed"},
    {Ending::DocumentRefused, 3, "the document was refused or could not be opened"},
    {Ending::PortUnavailable, 4, "the port could not be opened, or no port was found"},
    {Ending::ScannerRefused, 5, "the scanner is not one this document is for"},
    {Ending::WriteError, 6, "the scanner refused a written block"},
    {Ending::ReadError, 7, "the scanner refused a read-back"},
    {Ending::DataIncorrect, 8, "the data read back differ from the document"},
    {Ending::Interrupted, 9, "the scanner stopped answering or the port was lost"},
    {Ending::DocumentUnreadable, 10, "the document could no longer be read during the transfer"},
    {Ending::Cancelled, 11, "the module selection was cancelled"},
    {Ending::Stopped, kExitStopped, "stopped by Ctrl-C, a termination signal or a hang-up (the terminal closed)"},
}};

}  // namespace

std::span<const EndingStatus> EndingStatuses() { return kStatuses; }

int ExitStatusFor(Ending ending) {
  const auto row =
      std::find_if(kStatuses.begin(), kStatuses.end(), [ending](const EndingStatus& s) { return s.ending == ending; });
  // Any Ending value without a row gives kExitFailure (1), so the lookup never returns a status
  // that belongs to another ending.
  return row != kStatuses.end() ? row->status : kExitFailure;
}

}  // namespace velmo::cli
