#include "TerminalView.h"

#include <utility>

#include "CliTexts.h"
#include "IdentityReport.h"
#include "SessionControl.h"
#include "TextWidth.h"
#include "Texts.h"

namespace velmo::cli {
namespace {

constexpr unsigned kRecordStep = 10;                   // plain output: a record per 10 %
constexpr std::chrono::milliseconds kSpeedAfter{500};  // shorter spans give a jumpy speed
constexpr std::string_view kClearLine = "\r\x1b[K";    // back to column 0, erase to the end

std::string IndexList(const std::vector<std::uint8_t>& indices, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < indices.size(); ++i)
    text += (i == 0 ? "" : std::string(separator)) + std::to_string(indices[i]);
  return text;
}

}  // namespace

TerminalView::TerminalView(SessionLoop& loop, TerminalOutput output, std::function<bool()> awaitingHandshake)
    : loop_(loop), output_(output), awaitingHandshake_(std::move(awaitingHandshake)) {}

void TerminalView::ClearLine() {
  if (!lineShown_ || output_.board != nullptr) return;
  std::fwrite(kClearLine.data(), 1, kClearLine.size(), output_.out);
  std::fflush(output_.out);
  lineShown_ = false;
}

void TerminalView::Say(const std::string& text, bool toStderr) {
  if (output_.board != nullptr) {
    output_.board->Say(output_.slot, text, toStderr);
    return;
  }
  ClearLine();
  std::FILE* stream = toStderr ? output_.err : output_.out;
  if (stream == nullptr) return;
  std::fprintf(stream, "%s\n", text.c_str());
  std::fflush(stream);
  Redraw();
}

void TerminalView::ShowMessage(const std::string& text) {
  // The completion is the command's result; everything else is a complaint.
  const bool completed = ending_ == Ending::Completed;
  // A halted exchange took the live line with it: say where the session was when it ended.
  if (closed_ && output_.liveLine) {
    Say(completed ? DoneRecord(closed_->progress, closed_->seconds) : ProgressRecord(closed_->progress));
  }
  closed_.reset();
  lastMessage_ = text;
  Say(text, !completed);
}

void TerminalView::OnScannerIdentified(const ScannerInfoBlock& block) {
  for (const std::string& line : IdentityLines(block)) Say(line);
  lastMessage_ = IdentityResult(block);
}

void TerminalView::Beep() {
  if (!output_.beep) return;
  std::fputc('\a', output_.err);
  std::fflush(output_.err);
}

void TerminalView::SetNotice(const std::string& text, NoticeKind kind) {
  // The prompts ask for a document and a cable: the command line has both. A
  // repeated notice was said a moment ago: once is enough.
  if (kind != NoticeKind::News || text.empty()) return;
  Say(text);
}

void TerminalView::CloseRun() {
  if (run_ && !run_->phase.empty()) closed_ = ClosedRun{Shown(), Seconds()};
  run_.reset();
}

void TerminalView::SetPhaseText(const std::string& text) {
  progress_.phase = text;
  if (!run_ || text.empty()) return;
  // A module announces itself before the phase of its first block is known.
  if (run_->phase.empty()) {
    run_->phase = text;
  } else if (run_->phase != text) {
    StartRun(run_->index, progress_.bytesDone);
    run_->phase = text;
  }
  Emit();
}

void TerminalView::StartRun(std::size_t moduleIndex, std::uint32_t bytesDone) {
  // On a terminal the finished module keeps a line of its own.
  if (run_ && !run_->phase.empty() && output_.liveLine) Say(DoneRecord(Shown(), Seconds()));
  run_ = Run{moduleIndex, bytesDone, Clock::now(), progress_.module, {}, std::nullopt};
  progress_.bytesPerSecond.reset();
}

void TerminalView::Emit() {
  if (output_.liveLine) {
    Redraw();
    return;
  }
  if (!run_ || run_->phase.empty()) return;
  if (!run_->recorded || progress_.percent >= *run_->recorded + kRecordStep) {
    run_->recorded = progress_.percent / kRecordStep * kRecordStep;
    Say(ProgressRecord(Shown()));
  }
}

void TerminalView::SetStatusArrows(const std::string& text) {
  arrows_ = text;
  Redraw();
}

bool TerminalView::ChooseModules(const ModuleListRequest& request, std::vector<std::uint8_t>& chosen) {
  const std::size_t count = request.modules->size();
  chosen.clear();
  if (!request.freeSelection && requested_) {
    // Checked before the session starts; reached only when the session moved
    // on to another document (the main-board notice).
    Say(std::string(kModulesNotChoosable), true);
    return false;
  }
  if (requested_) {
    chosen = *requested_;
  } else {
    // What the window's list shows checked, confirmed.
    for (std::size_t i = 0; i < count && i < request.checked.size(); ++i) {
      if (request.checked[i]) chosen.push_back(static_cast<std::uint8_t>(i));
    }
  }
  std::string text = "Modules: " + IndexList(chosen, ", ");
  text += chosen.size() == count ? " (all " + std::to_string(count) + ")"
                                 : " (" + std::to_string(chosen.size()) + " of " + std::to_string(count) + ")";
  // Named for the document of the command line only, the first list the session asks for.
  const std::optional<std::vector<std::uint8_t>> last = std::exchange(lastChoice_, std::nullopt);
  if (request.freeSelection && !requested_ && last && *last != chosen) {
    text +=
        "; the last choice for this document was " + IndexList(*last, ", ") + ": --modules " + IndexList(*last, ",");
  }
  Say(text);
  return true;
}

void TerminalView::OnModuleProgress(std::size_t moduleIndex, std::uint32_t bytesDone, std::uint32_t length) {
  if (!run_ || run_->index != moduleIndex || bytesDone < progress_.bytesDone) StartRun(moduleIndex, bytesDone);
  progress_.bytesDone = bytesDone;
  progress_.length = length;
  progress_.percent = SessionControl::PercentDone(bytesDone, length);
  const auto elapsed = Clock::now() - run_->start;
  if (elapsed >= kSpeedAfter && bytesDone > run_->firstBytes) {
    progress_.bytesPerSecond = (bytesDone - run_->firstBytes) / std::chrono::duration<double>(elapsed).count();
  }
  Emit();
}

Progress TerminalView::Shown() const {
  Progress shown = progress_;
  if (run_) {
    shown.phase = run_->phase;
    shown.module = run_->module;
  }
  shown.arrows = arrows_;
  return shown;
}

double TerminalView::Seconds() const {
  return run_ ? std::chrono::duration<double>(Clock::now() - run_->start).count() : 0.0;
}

std::string TerminalView::StatusLine() const {
  if (run_) return ProgressLine(Shown(), static_cast<std::size_t>(output_.columns));
  const bool waiting = awaitingHandshake_ && awaitingHandshake_();
  std::string text = (waiting ? "Waiting for the scanner  " : "Talking to the scanner  ") + arrows_;
  return FitWidth(text, output_.columns > 1 ? output_.columns - 1 : 0);
}

void TerminalView::Redraw() {
  // Only while an exchange runs: its timer is the one thing that animates the line.
  if (!output_.liveLine || ending_ || !loop_.TimerRunning()) return;
  const std::string line = StatusLine();
  if (output_.board != nullptr) return output_.board->Show(output_.slot, line);
  std::fwrite(kClearLine.data(), 1, kClearLine.size(), output_.out);
  std::fwrite(line.data(), 1, line.size(), output_.out);
  std::fflush(output_.out);
  lineShown_ = true;
}

void TerminalView::Finish() {
  ClearLine();
  // Stopped without a message (Ctrl-C): the place it stopped at stays on screen.
  if (closed_ && output_.liveLine) Say(ProgressRecord(closed_->progress));
  closed_.reset();
}

}  // namespace velmo::cli
