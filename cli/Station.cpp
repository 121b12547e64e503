/*
 * Runs one PortSession per port, each on a thread of its own, and all of them share one
 * StationBoard, where each session draws into its own slot. A StopSignal handler calls Stop on
 * every session. Once every thread has joined, the board is closed, the first session's loader is
 * handed to `remember`, and a table of each port's result, identity and time is printed. The exit
 * status is stopped, completed when all ports completed, or station failed.
 */
#include "Station.h"

#include <algorithm>
#include <array>
#include <memory>
#include <thread>

#include "CliTexts.h"
#include "ExitStatus.h"
#include "IdentityReport.h"
#include "ProgressLine.h"
#include "StationBoard.h"
#include "StopSignal.h"
#include "TextWidth.h"

namespace velmo::cli {
namespace {

constexpr std::string_view kColumnGap = "  ";

// With no line feed, find gives npos and substr keeps the whole text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The port's result in the system's words; an ending without a message by its name.
std::string ResultOf(const PortSession& session) {
  // The session's last message comes first. Without one, Stopped gets the station's own wording
  // and any other ending shows its name.
  if (!session.LastMessage().empty()) return FirstLine(session.LastMessage());
  if (session.SessionEnding() == Ending::Stopped) return std::string(kStationPortStopped);
  return std::string(UnitRecordCollector::EndingName(session.SessionEnding()));
}

void PrintSummary(std::FILE* out, const std::vector<std::unique_ptr<PortSession>>& sessions) {
  using Row = std::array<std::string, 4>;
  std::vector<Row> rows = {{"PORT", "RESULT", "IDENTITY", "TIME"}};
  for (const auto& session : sessions) {
    const std::optional<RecordedIdentity> identity = session->Identity();
    rows.push_back({session->Port(), ResultOf(*session), identity ? IdentityColumn(*identity) : "-",
                    Duration(session->Seconds())});
  }
  std::array<std::size_t, 4> widths{};
  for (const Row& row : rows) {
    // Each column is as wide as its widest cell, the header included, measured in display width so
    // that multi-byte text lines up.
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
  }
  std::fputc('\n', out);
  for (const Row& row : rows) {
    std::string text;
    // The last column is not padded, so the rows carry no trailing spaces.
    for (std::size_t c = 0; c + 1 < row.size(); ++c) text += PadRight(row[c], widths[c]) + std::string(kColumnGap);
    text += row.back();
    std::fprintf(out, "%s\n", text.c_str());
  }
  std::fflush(out);
}

}  // namespace

int RunStation(const SessionPlan& plan, const StationPorts& ports, const TerminalOutput& output,
               const std::function<void(const DocumentLoader&)>& remember) {
  std::vector<std::string> names;
  for (const StationPort& port : ports) names.push_back(port.path);
  StationBoard board(output.out, output.err, output.liveLine, output.columns, names);

  std::vector<std::unique_ptr<PortSession>> sessions;
  for (std::size_t slot = 0; slot < ports.size(); ++slot) {
    TerminalOutput own = output;
    own.board = &board;
    own.slot = slot;
    // Each session gets its own copy of the output with its slot and the board's narrower line
    // width, so its line fits beside the port label.
    own.columns = board.LineColumns();
    sessions.push_back(std::make_unique<PortSession>(plan, ports[slot].path, ports[slot].info, own, ports[slot].path));
  }
  {
    // Before the sessions' threads: they inherit the blocked signals.
    StopSignal stop([&sessions] {
      for (const auto& session : sessions) session->Stop();
    });
    std::vector<std::thread> threads;
    for (std::size_t slot = 0; slot < sessions.size(); ++slot) {
      // The session is captured by reference into a unique_ptr's object, whose address stays fixed
      // even though the vector's storage may not.
      threads.emplace_back([&board, &session = *sessions[slot], slot] {
        session.Run();
        board.Show(slot, ResultOf(session));
      });
    }
    // The board is closed only after every thread has returned, so every port's final result is
    // already on it.
    for (std::thread& thread : threads) thread.join();
    board.Close();
    if (stop.Raised()) std::fprintf(output.err, "%s\n", std::string(kStationStopped).c_str());
    // front() requires at least one port.
    remember(sessions.front()->Loader());
    // With --json every port's "ended" event is the summary.
    if (output.out != nullptr) PrintSummary(output.out, sessions);
    if (stop.Raised()) return kExitStopped;
  }
  // Any ending other than Completed, including Stopped without a raised signal, gives
  // kExitStationFailed.
  const bool allCompleted =
      std::ranges::all_of(sessions, [](const auto& session) { return session->SessionEnding() == Ending::Completed; });
  return allCompleted ? kExitCompleted : kExitStationFailed;
}

}  // namespace velmo::cli
