#pragma once
// A view that records every call in order and keeps the state a window would
// show, so that tests read both the sequence and the outcome.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "SessionLoop.h"
#include "SessionView.h"

namespace velmo::test {

class LoggingView : public SessionView {
 public:
  // The shared log of view and link calls, in order.
  explicit LoggingView(std::vector<std::string>& log) : log_(log) {}

  void ShowMessage(const std::string& text) override {
    Log("ShowMessage:" + text);
    messages.push_back(text);
  }
  void Beep() override { Log("Beep"); }
  void SetNotice(const std::string& text, NoticeKind kind) override {
    noticeKinds.push_back(kind);
    Log("SetNotice:" + text);
    notice = text;
  }
  void SetModuleName(const std::string& text) override {
    Log("SetModuleName:" + text);
    moduleName = text;
  }
  void SetStatusArrows(const std::string& text) override {
    Log("SetStatusArrows:" + text);
    arrows.push_back(text);
  }
  void SetPhaseText(const std::string& text) override {
    Log("SetPhaseText:" + text);
    phase = text;
  }
  void SetPercentText(const std::string& text) override {
    Log("SetPercentText:" + text);
    percent = text;
  }
  void SetProgress(int value) override {
    Log("SetProgress:" + std::to_string(value));
    progress = value;
  }
  void EnableControl(ViewControl control, bool on) override {
    Log("Enable:" + Name(control) + (on ? ":1" : ":0"));
    enabled[control] = on;
  }
  void FocusControl(ViewControl control, bool selectAll) override {
    Log("Focus:" + Name(control) + (selectAll ? ":all" : ""));
  }
  void StartTimer(int periodMs) override {
    Log("StartTimer:" + std::to_string(periodMs));
    timerPeriod = periodMs;
    if (loop != nullptr) loop->StartTimer(periodMs);
  }
  void KillTimer() override {
    Log("KillTimer");
    timerPeriod = 0;
    if (loop != nullptr) loop->KillTimer();
  }
  bool ChooseModules(const ModuleListRequest& request, std::vector<std::uint8_t>& chosen) override {
    Log("ChooseModules");
    requests.push_back(request);
    if (!choose) {
      for (std::size_t i = 0; i < request.modules->size(); ++i) chosen.push_back(static_cast<std::uint8_t>(i));
      return true;
    }
    return choose(request, chosen);
  }
  void SetDocumentPath(const std::string& path) override {
    Log("SetDocumentPath:" + path);
    documentPath = path;
  }
  void OnModuleProgress(std::size_t index, std::uint32_t done, std::uint32_t length) override {
    Log("OnModuleProgress:" + std::to_string(index) + ":" + std::to_string(done) + "/" + std::to_string(length));
  }
  void OnScannerIdentified(const ScannerInfoBlock& block) override {
    Log("Identified:" + std::to_string(block.SeriesByte()));
  }
  void OnExchangeBegan() override { Log("Began"); }
  void OnExchangeHalted() override { Log("Halted"); }
  void OnEnding(Ending ending, const std::string& /*message*/) override {
    Log("Ending:" + std::to_string(static_cast<int>(ending)));
  }
  void OnSessionEnded(Ending ending) override {
    Log("Ended");
    endings.push_back(ending);
  }

  static std::string Name(ViewControl control) {
    switch (control) {
      case ViewControl::Start: return "Start";
      case ViewControl::Stop: return "Stop";
      case ViewControl::Operation: return "Operation";
      case ViewControl::UpdateMode: return "UpdateMode";
      case ViewControl::PathBox: return "PathBox";
    }
    return "?";
  }

  // What the window shows; the controls start as after start-up.
  std::map<ViewControl, bool> enabled = {{ViewControl::Start, true},
                                         {ViewControl::Stop, false},
                                         {ViewControl::Operation, true},
                                         {ViewControl::UpdateMode, true},
                                         {ViewControl::PathBox, true}};
  std::vector<std::string> messages;
  std::vector<std::string> arrows;
  std::vector<Ending> endings;
  std::vector<ModuleListRequest> requests;
  std::string notice, moduleName, phase, percent, documentPath;
  std::vector<NoticeKind> noticeKinds;
  int progress = -1;
  int timerPeriod = 0;  // 0: no timer running
  // The operator's answer to the module list; all modules and OK when unset.
  std::function<bool(const ModuleListRequest&, std::vector<std::uint8_t>&)> choose;
  SessionLoop* loop = nullptr;  // the timer is forwarded here when set
  // Runs after each call is logged, on the caller's thread: a test may hold the front end there.
  std::function<void(const std::string& entry)> onCall;

 private:
  void Log(std::string entry) {
    log_.push_back(std::move(entry));
    if (onCall) onCall(log_.back());
  }
  std::vector<std::string>& log_;
};

}  // namespace velmo::test
