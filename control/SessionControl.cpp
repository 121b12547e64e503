#include "SessionControl.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "DisplayText.h"
#include "Frame.h"
#include "SessionTexts.h"
#include "Texts.h"

namespace velmo {
namespace {

// The status field's animation: a right-pointing run while the handshake word
// is offered, then the right run, a blank and a left-pointing run.
constexpr std::array<std::string_view, 12> kArrowFrames = {
    "     ", ">     ", ">>   ", ">>>  ", ">>>> ", ">>>>>", "     ", "    <", "   <<", "  <<<", " <<<<", "<<<<<",
};
constexpr int kShortArrowCycle = 6;
constexpr int kLongArrowCycle = 12;

// Ticks without a complete reply after which the link counts as broken.
constexpr std::uint32_t kWatchdogTicks = 10;

// Which controls the operator can use. The operation and the update mode stay
// fixed for a whole Start, its restarts included: they show what is applied.
struct ControlEnabling {
  ViewControl control;
  bool idle;
  bool running;
};
constexpr std::array<ControlEnabling, 4> kEnabling = {{
    {ViewControl::Start, true, false},
    {ViewControl::Stop, false, true},
    {ViewControl::Operation, true, false},
    {ViewControl::UpdateMode, true, false},
}};

struct FailedEnding {
  FailKind kind;
  std::string_view text;
  Ending ending;
};
constexpr std::array<FailedEnding, 3> kFailedEndings = {{
    {FailKind::WriteRefused, texts::kScannerWriteError, Ending::WriteError},
    {FailKind::ReadRefused, texts::kScannerReadError, Ending::ReadError},
    {FailKind::DataDiffers, texts::kScannerDataIncorrect, Ending::DataIncorrect},
}};

}  // namespace

SessionControl::SessionControl(SessionView& view, SerialLink& link, SessionMachine& machine, DocumentLoader& loader,
                               SpeedFactors& speeds)
    : view_(view), link_(link), machine_(machine), loader_(loader), speeds_(speeds) {}

int SessionControl::TimerPeriod(int callSpeedFactor) { return SpeedFactors::CallInRange(callSpeedFactor); }

bool SessionControl::FreeSelection(Operation operation, DocumentKind kind) {
  return operation == Operation::Verify || kind == DocumentKind::Host;
}

std::vector<bool> SessionControl::DefaultChoice(std::size_t moduleCount, bool freeSelection,
                                                const std::vector<std::uint8_t>& previous) {
  // A fixed choice is every module; a free one starts from the previous
  // choice, whose indices beyond the table are ignored.
  std::vector<bool> checked(moduleCount, !freeSelection || previous.empty());
  if (freeSelection) {
    for (const std::uint8_t index : previous) {
      if (index < moduleCount) checked[index] = true;
    }
  }
  return checked;
}

std::string SessionControl::RefusalNotice(const ScannerInfoBlock& block) {
  // A refused series leaves the application half as the reset filled it, never blank.
  if (block.IdentityBlank()) return std::string(texts::kBlankIdentity);
  if (!block.SeriesAccepted()) return texts::OtherVersion(block.VersionNumber());
  return {};
}

unsigned SessionControl::PercentDone(std::uint32_t bytesDone, std::uint32_t length) {
  if (length == 0) return 100;
  const std::uint64_t percent = std::uint64_t{bytesDone} * 100 / length;
  return static_cast<unsigned>(std::min<std::uint64_t>(percent, 100));
}

bool SessionControl::OnStart(const StartRequest& request) {
  // Browse may start while a session runs: its monitor reads the document
  // that the load is about to close, so it goes first.
  if (running_) {
    StopSession();
    EndSilently(Ending::Stopped);
  }
  lastRequest_ = request;
  scannerAnswered_ = false;

  const LoadResult load = loader_.Load(request.documentPath);
  if (!load.Loaded()) {
    view_.OnEnding(Ending::DocumentRefused, load.message);
    if (load.beep) view_.Beep();
    view_.ShowMessage(load.message);
    EnableControls(false);
    view_.FocusControl(ViewControl::PathBox, load.status != LoadStatus::NoPath);
    EndSession(Ending::DocumentRefused);
    return false;
  }

  const std::shared_ptr<UpgradeDocument> document = loader_.SharedDocument();
  SessionSetup setup;
  // The table lives as long as the document that holds it.
  setup.modules = std::shared_ptr<const std::vector<ModuleEntry>>(document, &document->Modules());
  setup.document = document;
  setup.documentKind = document->Kind();
  setup.operation = request.operation;
  setup.date = document->DateField();
  setup.version = document->VersionField();
  setup.selection = loader_.Selection();
  machine_.HandOver(std::move(setup));
  return OpenAndBegin(request);
}

bool SessionControl::OnIdentify(const StartRequest& request) {
  if (running_) {
    StopSession();
    EndSilently(Ending::Stopped);
  }
  lastRequest_ = request;
  scannerAnswered_ = false;
  SessionSetup setup;
  setup.identifyOnly = true;
  machine_.HandOver(std::move(setup));
  return OpenAndBegin(request);
}

bool SessionControl::OpenAndBegin(const StartRequest& request) {
  view_.EnableControl(ViewControl::Operation, false);
  view_.EnableControl(ViewControl::UpdateMode, false);

  OpenResult open{false, std::string(texts::kNoPortChosen)};
  if (!request.portPath.empty()) open = link_.OpenPort(request.portPath, request.baud);
  if (!open.ok) {
    std::string message(texts::kComUnavailable);
    if (!open.reason.empty()) message += "\n" + open.reason;
    AnnounceEnding(Ending::PortUnavailable, message);
    // No exchange began: the operator may change the operation or the speed before trying another port.
    EnableControls(false);
    EndSession(Ending::PortUnavailable);
    return false;
  }
  BeginExchange(false);
  return true;
}

void SessionControl::BeginExchange(bool erasing, bool restarting) {
  link_.HaltMonitor();
  session_ = nextSession_++;
  running_ = true;
  writeErrorShown_ = readErrorShown_ = false;
  // The state goes to 0 before the new monitor exists, so it never handles a
  // reply in the state the previous exchange left.
  machine_.BeginHandshake();
  if (!link_.StartMonitor(session_)) {
    // Without its monitor nothing would ever answer: say so now rather than after ten silent ticks.
    FailSession(std::string(texts::kComInterrupted), Ending::Interrupted);
    return;
  }
  view_.OnExchangeBegan();
  ResetArrows();
  if (erasing) {
    view_.SetNotice(std::string(texts::kNoticeErasing), NoticeKind::News);
  } else {
    // The restart after the switch command says the notice of the exchange before it again.
    const bool repeat = restarting && !lastExchangeErasing_;
    view_.SetNotice(std::string(texts::kNoticeRestartPower), repeat ? NoticeKind::Repeat : NoticeKind::News);
  }
  lastExchangeErasing_ = erasing;
  link_.ResetTicks();
  view_.KillTimer();
  view_.StartTimer(TimerPeriod(speeds_.callSpeedFactor.load()));
  EnableControls(true);
  view_.FocusControl(ViewControl::PathBox);
}

void SessionControl::OnStop() {
  const bool wasRunning = running_;
  StopSession();
  if (wasRunning) EndSilently(Ending::Stopped);
}

void SessionControl::StopSession() {
  HaltExchange();
  ResetControls();
}

void SessionControl::HaltExchange() {
  const bool wasRunning = running_;
  link_.HaltMonitor();
  link_.ResetTicks();
  view_.KillTimer();
  running_ = false;
  session_ = 0;
  if (wasRunning) view_.OnExchangeHalted();
}

void SessionControl::ResetControls() {
  ResetArrows();
  view_.SetNotice(std::string(texts::kNoticeIdle), NoticeKind::Prompt);
  view_.SetModuleName("");
  view_.SetPercentText("");
  view_.SetPhaseText("");
  view_.SetProgress(0);
  EnableControls(false);
  view_.FocusControl(ViewControl::Start);
}

void SessionControl::EnableControls(bool running) {
  for (const ControlEnabling& rule : kEnabling) view_.EnableControl(rule.control, running ? rule.running : rule.idle);
}

SessionSnapshot SessionControl::Snapshot() const { return {running_, running_ && machine_.AwaitingHandshake()}; }

bool SessionControl::CloseNeedsConfirmation() const {
  // Before the scanner answers nothing has changed in it, and a verification
  // changes nothing at all; after that a writing run cut short (above all
  // during the erase restart) can leave the scanner without a working program.
  const bool writing = lastRequest_.operation != Operation::Verify && !machine_.Setup().identifyOnly;
  return running_ && writing && (scannerAnswered_ || !machine_.AwaitingHandshake());
}

void SessionControl::OnTimer() {
  if (!running_) return;  // a tick queued before the timer was killed
  AnimateArrows();
  const std::uint32_t ticks = link_.AddTick();
  const bool awaitingHandshake = machine_.AwaitingHandshake();
  if (!awaitingHandshake) scannerAnswered_ = true;
  if (awaitingHandshake) {
    link_.RequestSend(frames::Handshake());
  } else if (ticks >= kWatchdogTicks) {
    FailSession(std::string(texts::kComInterrupted), Ending::Interrupted);
  }
}

void SessionControl::AnimateArrows() {
  if (arrowStep_ >= 0 && arrowStep_ < kLongArrowCycle) view_.SetStatusArrows(std::string(kArrowFrames[arrowStep_]));
  ++arrowStep_;
  const int cycle = machine_.AwaitingHandshake() ? kShortArrowCycle : kLongArrowCycle;
  if (arrowStep_ >= cycle) arrowStep_ = 0;
}

void SessionControl::ResetArrows() {
  arrowStep_ = 0;
  view_.SetStatusArrows(std::string(kArrowFrames[0]));
}

void SessionControl::OnNotification(const SessionNotification& notification) {
  // A notification of a halted session must not act: a late Erased or Restart
  // would otherwise start again a session the operator stopped.
  if (!running_ || notification.session != session_) return;
  const Notification& n = notification.notification;
  // The port's own failures may come before the scanner ever answered; every other note follows an answer.
  if (n.note != Note::WriteError && n.note != Note::ReadError && n.note != Note::LinkLost) scannerAnswered_ = true;
  const std::vector<ModuleEntry>* modules = machine_.Setup().modules.get();
  const std::uint32_t index = n.ModuleIndex();
  const bool knownModule = modules != nullptr && index < modules->size();

  switch (n.note) {
    case Note::Module:
      if (knownModule) {
        view_.OnModuleStarted(index, (*modules)[index]);
        view_.SetModuleName(DisplayText((*modules)[index].name));
      }
      break;
    case Note::Progress:
      if (knownModule) {
        const std::uint32_t length = (*modules)[index].length;
        const unsigned percent = PercentDone(n.BytesDone(), length);
        view_.SetPercentText(texts::Percent(percent));
        view_.SetProgress(static_cast<int>(percent));
        view_.OnModuleProgress(index, n.BytesDone(), length);
      }
      break;
    case Note::Done:
      StopSession();
      AnnounceEnding(Ending::Completed, texts::OperationComplete(static_cast<unsigned>(n.CompletedOperation())));
      EndSession(Ending::Completed);
      break;
    case Note::Failed: OnFailed(n.Kind()); break;
    case Note::Phase:
      view_.OnPhase(n.Code());
      if (const std::string_view name = texts::PhaseName(n.Code()); !name.empty())
        view_.SetPhaseText(std::string(name));
      break;
    case Note::Linked:
      view_.SetNotice(std::string(n.Erasing() ? texts::kNoticeLinkedErase : texts::kNoticeLinked), NoticeKind::News);
      break;
    case Note::Erased:
      StopSession();
      view_.OnUnitRestarting(true);
      BeginExchange(true);
      break;
    case Note::Restart:
      StopSession();
      view_.OnUnitRestarting(false);
      BeginExchange(false, true);
      break;
    case Note::Version: {
      StopSession();
      AnnounceEnding(Ending::ScannerRefused, RefusalNotice(machine_.InfoBlock()));
      EndSession(Ending::ScannerRefused);
      break;
    }
    case Note::OldBoard: {
      // Not an ending of its own: the tool goes on with the system document.
      StopSession();
      view_.ShowMessage(texts::OldBoard(machine_.InfoBlock().VersionNumber()));
      StartRequest request = lastRequest_;
      request.documentPath = std::string(texts::kSystemDocument);
      view_.SetDocumentPath(request.documentPath);
      OnStart(request);
      break;
    }
    case Note::Identified:
      StopSession();
      AnnounceEnding(Ending::Completed, {});
      view_.OnScannerIdentified(machine_.InfoBlock());
      EndSession(Ending::Completed);
      break;
    case Note::Select: OnSelect(); break;
    case Note::WriteError:
    case Note::ReadError: OnLinkError(n.note); break;
    case Note::LinkLost: FailSession(texts::LinkLost(n.SystemError()), Ending::Interrupted); break;
    case Note::DocumentUnreadable:
      FailSession(texts::DocumentUnreadable(DisplayText(DocumentPath())), Ending::DocumentUnreadable);
      break;
  }
}

void SessionControl::FailSession(const std::string& message, Ending ending) {
  HaltExchange();
  ReportFailure(message, ending);
}

void SessionControl::ReportFailure(const std::string& message, Ending ending) {
  AnnounceEnding(ending, message);
  ResetControls();
  EndSession(ending);
}

void SessionControl::OnFailed(FailKind kind) {
  // Halted first: the place of the failure and the document are read once the monitor is gone.
  HaltExchange();
  const auto failed = std::ranges::find_if(kFailedEndings, [kind](const FailedEnding& f) { return f.kind == kind; });
  // A kind the tool does not know ends the session without a box.
  if (failed == kFailedEndings.end()) return ReportFailure({}, Ending::WriteError);
  std::string message(failed->text);
  if (const std::string place = FailurePlaceText(); !place.empty()) message += "\n" + place;
  // A document rewritten in place while it was sent looks like a faulty scanner.
  const UpgradeDocument* document = loader_.Document();
  if (failed->kind != FailKind::ReadRefused && document != nullptr && document->ChangedSinceLoaded()) {
    message += "\n" + texts::DocumentChanged(DisplayText(document->Path()));
  }
  ReportFailure(message, failed->ending);
}

std::string SessionControl::FailurePlaceText() const {
  const std::optional<FailurePlace>& place = machine_.LastFailure();
  if (!place) return {};
  if (place->point == ExchangePoint::ClosingFrame) return std::string(texts::kFailedAtClosing);
  const std::vector<ModuleEntry>* modules = machine_.Setup().modules.get();
  if (modules == nullptr || place->moduleIndex >= modules->size()) return {};
  return texts::FailedAt(DisplayText((*modules)[place->moduleIndex].name), place->BlockNumber(), place->blocks,
                         place->address, place->differingAddress);
}

void SessionControl::OnLinkError(Note note) {
  // The exchange goes on after a failed port operation and the watchdog ends
  // it if it stalls; one box per exchange is enough, and while a box is open
  // the front end keeps ticking, so more would stack up.
  bool& shown = note == Note::WriteError ? writeErrorShown_ : readErrorShown_;
  if (shown) return;
  shown = true;
  view_.ShowMessage(std::string(note == Note::WriteError ? texts::kComWriteError : texts::kComReadError));
}

void SessionControl::OnSelect() {
  const std::uint64_t session = session_;
  const SessionSetup& setup = machine_.Setup();
  const UpgradeDocument* document = loader_.Document();

  ModuleListRequest request;
  request.modules = setup.modules.get();
  request.date = document != nullptr ? DisplayText(document->Date()) : std::string();
  request.version = document != nullptr ? DisplayText(document->Version()) : std::string();
  request.freeSelection = FreeSelection(setup.operation, setup.documentKind);
  request.checked =
      DefaultChoice(setup.modules != nullptr ? setup.modules->size() : 0, request.freeSelection, loader_.Selection());

  std::vector<std::uint8_t> chosen;
  bool confirmed = setup.modules != nullptr && view_.ChooseModules(request, chosen);
  if (confirmed) {
    // Only indices of the table, ascending and once each, reach the session.
    const std::size_t count = setup.modules->size();
    std::erase_if(chosen, [count](std::uint8_t index) { return index >= count; });
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    confirmed = !chosen.empty();
  }
  if (confirmed) {
    loader_.SetSelection(chosen);
    machine_.DeliverSelection(std::move(chosen));
    return;
  }
  // The session is halted before the table it reads is let go. The front
  // end may have ended it already while the list was open.
  const bool stillRunning = running_ && session_ == session;
  if (stillRunning) StopSession();
  loader_.Close();
  if (!running_) machine_.ReleaseDocument();
  machine_.DeliverSelection(std::nullopt);
  if (stillRunning) EndSilently(Ending::Cancelled);
}

std::string SessionControl::DocumentPath() const {
  const UpgradeDocument* document = loader_.Document();
  return document != nullptr ? document->Path() : loader_.RememberedPath();
}

void SessionControl::Shutdown() {
  if (running_) HaltExchange();
  link_.HaltMonitor();
  link_.ClosePort();
  loader_.Close();
  machine_.ReleaseDocument();
}

}  // namespace velmo
