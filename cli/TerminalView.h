#pragma once
// The terminal as a view of the session: messages as lines on stderr (the
// completion on stdout), notices as lines, progress as one line redrawn in
// place on a terminal or as plain records otherwise.
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ProgressLine.h"
#include "SessionLoop.h"
#include "SessionView.h"
#include "StationBoard.h"

namespace velmo::cli {

struct TerminalOutput {
  std::FILE* out = stdout;  // nullptr: nothing on stdout, which carries JSON events instead
  std::FILE* err = stderr;
  bool liveLine = false;  // redraw one line in place
  bool beep = false;      // stderr is a terminal that can ring
  int columns = 80;
  // One port of several: its lines go to the shared board instead of the streams.
  StationBoard* board = nullptr;
  std::size_t slot = 0;
};

class TerminalView final : public SessionView {
 public:
  // `awaitingHandshake`: whether the scanner has yet to answer, for the status line.
  TerminalView(SessionLoop& loop, TerminalOutput output, std::function<bool()> awaitingHandshake);

  void ShowMessage(const std::string& text) override;
  void StartTimer(int periodMs) override { loop_.StartTimer(periodMs); }
  void KillTimer() override { loop_.KillTimer(); }
  bool ChooseModules(const ModuleListRequest& request, std::vector<std::uint8_t>& chosen) override;

  void OnExchangeBegan() override { closed_.reset(); }
  // The run under way ends with the exchange; the next starts afresh.
  void OnExchangeHalted() override { CloseRun(); }
  void OnEnding(Ending ending, const std::string& /*message*/) override { ending_ = ending; }
  void OnModuleProgress(std::size_t moduleIndex, std::uint32_t bytesDone, std::uint32_t length) override;
  void OnScannerIdentified(const ScannerInfoBlock& block) override;

  void Beep() override;
  void SetNotice(const std::string& text, NoticeKind kind) override;
  void SetModuleName(const std::string& text) override { progress_.module = text; }
  void SetStatusArrows(const std::string& text) override;
  void SetPhaseText(const std::string& text) override;

  // The operator's --modules, as indices of the document; none: what the list shows checked.
  void RequestModules(std::optional<std::vector<std::uint8_t>> modules) { requested_ = std::move(modules); }
  // The choice remembered for this very document: named to the operator, never applied.
  void MentionLastChoice(std::optional<std::vector<std::uint8_t>> modules) { lastChoice_ = std::move(modules); }

  std::optional<Ending> SessionEnding() const { return ending_; }
  // The last message the session showed (its result); empty when none.
  const std::string& LastMessage() const { return lastMessage_; }
  // A line of the tool's own, kept clear of the progress line.
  void Say(const std::string& text, bool toStderr = false);
  // Leaves the terminal with the cursor on a clean line.
  void Finish();

 private:
  using Clock = std::chrono::steady_clock;
  struct Run {  // one module in one phase
    std::size_t index = 0;
    std::uint32_t firstBytes = 0;
    Clock::time_point start;
    std::string module;                // display name
    std::string phase;                 // empty until the first block's phase is known
    std::optional<unsigned> recorded;  // percent of the last plain record
  };

  struct ClosedRun {  // the run that the reset of the controls ended, not reported yet
    Progress progress;
    double seconds = 0;
  };

  void StartRun(std::size_t moduleIndex, std::uint32_t bytesDone);
  void CloseRun();         // keeps a run that had begun for its closing line, then forgets it
  Progress Shown() const;  // the progress of the current run as displayed
  double Seconds() const;  // since the current run started
  void Emit();

  void ClearLine();
  void Redraw();
  std::string StatusLine() const;

  SessionLoop& loop_;
  TerminalOutput output_;
  std::function<bool()> awaitingHandshake_;
  std::optional<Ending> ending_;
  std::optional<std::vector<std::uint8_t>> requested_;
  std::optional<std::vector<std::uint8_t>> lastChoice_;
  std::string lastMessage_;
  std::string arrows_;
  std::optional<Run> run_;
  std::optional<ClosedRun> closed_;
  Progress progress_;
  bool lineShown_ = false;
};

}  // namespace velmo::cli
