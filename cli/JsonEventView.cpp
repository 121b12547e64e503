/*
 * Stands in front of another SessionView and writes the session's course as newline-delimited JSON
 * events. Every call is still passed on to the inner view, and the inner view's answers, such as
 * the module choice, are the ones returned. Each event carries its name, the port and the seconds
 * elapsed since Begin. Progress figures are held and sent at most once per kProgressSpacing, on
 * the next progress call or status tick. The ending's message comes from OnEnding or an
 * identification, and Finish writes one "ended" event, whether OnSessionEnded or the caller
 * reaches it first.
 */
#include "JsonEventView.h"

#include <cmath>
#include <cstdint>

#include "DisplayText.h"
#include "ExitStatus.h"
#include "IdentityReport.h"
#include "SessionControl.h"
#include "UnitRecordJson.h"
#include "WallClock.h"

namespace velmo::cli {
namespace {

using json = nlohmann::ordered_json;

// The event names scripts match on; the README lists them with their fields.
namespace event {
constexpr std::string_view kStarted = "started";
constexpr std::string_view kNotice = "notice";
constexpr std::string_view kSelection = "selection";
constexpr std::string_view kModule = "module";
constexpr std::string_view kProgress = "progress";
constexpr std::string_view kRestart = "restart";
constexpr std::string_view kErase = "erase";
constexpr std::string_view kIdentity = "identity";
constexpr std::string_view kEnded = "ended";
}  // namespace event

// Whole milliseconds are as fine as a script can use.
double Seconds(JsonEventView::Clock::duration span) {
  // Rounds to three decimals, so 1.23456 s becomes 1.235.
  return std::round(std::chrono::duration<double>(span).count() * 1000.0) / 1000.0;
}

}  // namespace

JsonEventView::JsonEventView(SessionView& inner, JsonLineWriter& writer, FailureSource failure,
                             std::function<Clock::time_point()> now)
    : ForwardingView(inner), writer_(writer), failure_(std::move(failure)), now_(std::move(now)), started_(now_()) {}

json JsonEventView::Event(std::string_view name) const {
  return {{"event", name}, {"port", port_}, {"elapsed_s", Seconds(now_() - started_)}};
}

void JsonEventView::Begin(const RecordStart& start, std::string_view operation) {
  port_ = start.port;
  // Elapsed times count from here, so the started event itself reads close to 0.
  started_ = now_();
  json started = Event(event::kStarted);
  started["time"] = UtcNow();
  started["adapter"] = start.adapter;
  started["usb_serial"] = start.usbSerial;
  started["operation"] = operation;
  started["update_mode"] = UpdateModeName(start.baud);
  started["baud"] = start.baud;
  started["document"] = start.documentPath;
  writer_.Write(started);
}

void JsonEventView::OnPhase(PhaseCode code) {
  // A code without a key leaves the last known phase in place.
  if (const std::string_view name = PhaseKey(code); !name.empty()) phase_ = name;
  inner_.OnPhase(code);
}

void JsonEventView::OnUnitRestarting(bool erased) {
  writer_.Write(Event(erased ? event::kErase : event::kRestart));
  inner_.OnUnitRestarting(erased);
}

void JsonEventView::OnModuleStarted(std::size_t moduleIndex, const ModuleEntry& module) {
  // A figure of the module before is stale now.
  heldProgress_.reset();
  // The new module's phase is unknown until its first OnPhase, so its progress events carry null
  // until then.
  phase_.reset();
  json started = Event(event::kModule);
  started["index"] = moduleIndex;
  started["id"] = module.id;
  started["name"] = DisplayText(module.name);
  started["target"] = module.target;
  started["address"] = module.address;
  started["length"] = module.length;
  writer_.Write(started);
  inner_.OnModuleStarted(moduleIndex, module);
}

void JsonEventView::OnModuleProgress(std::size_t moduleIndex, std::uint32_t bytesDone, std::uint32_t length) {
  // Passed on first, so the inner view sees every figure even when the JSON event is held back.
  inner_.OnModuleProgress(moduleIndex, bytesDone, length);
  json progress = Event(event::kProgress);
  progress["index"] = moduleIndex;
  progress["phase"] = phase_ ? json(*phase_) : json(nullptr);
  progress["bytes"] = bytesDone;
  progress["length"] = length;
  progress["percent"] = SessionControl::PercentDone(bytesDone, length);
  // Replaces any figure still held, so only the latest figure within a spacing reaches the stream.
  heldProgress_ = std::move(progress);
  SendProgressIfDue();
}

void JsonEventView::SendProgressIfDue() {
  if (!heldProgress_) return;
  const Clock::time_point now = now_();
  // A figure arriving 60 ms after the last one sent stays held until a progress call or tick at
  // least 100 ms after it.
  if (lastProgress_ && now - *lastProgress_ < kProgressSpacing) return;
  lastProgress_ = now;
  writer_.Write(*heldProgress_);
  heldProgress_.reset();
}

void JsonEventView::SetStatusArrows(const std::string& text) {
  // Every tick of a running session comes here: the held-back figure goes out in its turn.
  SendProgressIfDue();
  inner_.SetStatusArrows(text);
}

void JsonEventView::OnEnding(Ending ending, const std::string& message) {
  message_ = message;
  inner_.OnEnding(ending, message);
}

void JsonEventView::SetNotice(const std::string& text, NoticeKind kind) {
  // The prompts ask for a document and a cable: the command line has both.
  if (kind != NoticeKind::Prompt && !text.empty()) {
    json notice = Event(event::kNotice);
    notice["text"] = text;
    writer_.Write(notice);
  }
  inner_.SetNotice(text, kind);
}

bool JsonEventView::ChooseModules(const ModuleListRequest& request, std::vector<std::uint8_t>& chosen) {
  // A cancelled choice writes no selection event and returns false as the inner view did.
  if (!inner_.ChooseModules(request, chosen)) return false;
  json selection = Event(event::kSelection);
  selection["modules"] = chosen;
  // A null module list counts as zero document modules.
  selection["document_modules"] = request.modules != nullptr ? request.modules->size() : 0;
  writer_.Write(selection);
  return true;
}

void JsonEventView::OnScannerIdentified(const ScannerInfoBlock& block) {
  json identified = Event(event::kIdentity);
  identified["identity"] = IdentityJson(UnitRecordCollector::IdentityOf(block));
  const std::string notice = SessionControl::RefusalNotice(block);
  identified["upgradable"] = notice.empty();
  identified["notice"] = notice.empty() ? json(nullptr) : json(notice);
  writer_.Write(identified);
  // message_ keeps whichever came last, this verdict or an OnEnding message.
  message_ = IdentityResult(block);
  inner_.OnScannerIdentified(block);
}

void JsonEventView::OnSessionEnded(Ending ending) {
  Finish(ending);
  inner_.OnSessionEnded(ending);
}

void JsonEventView::Finish(Ending ending) {
  // ended_ keeps the ended event single when both OnSessionEnded and a later Finish from the
  // caller arrive here.
  if (ended_) return;
  ended_ = true;
  // A figure still held is dropped so that nothing is sent after the ending.
  heldProgress_.reset();
  json ended = Event(event::kEnded);
  ended["time"] = UtcNow();
  ended["ending"] = UnitRecordCollector::EndingName(ending);
  ended["status"] = ExitStatusFor(ending);
  ended["message"] = message_;
  // An empty failure source gives a null failure field without being called.
  const std::optional<FailurePlace> place = failure_ ? failure_(ending) : std::nullopt;
  ended["failure"] = place ? FailureJson(*place) : json(nullptr);
  writer_.Write(ended);
}

}  // namespace velmo::cli
