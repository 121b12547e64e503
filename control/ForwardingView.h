/*
 * Passes each SessionView call to the wrapped view unchanged, arguments and return value alike. A
 * derived view overrides only the events it adds to and calls inner_ itself, choosing whether its
 * own work comes before or after the wrapped view's, as RecordingView does when it records before
 * forwarding OnEnding.
 */
#pragma once
// A view in front of another: passes every call on to it. Views that add to
// the front end's own (the record, the JSON events) derive from this and
// override only what they add, so a new view event needs no forwarding lists.
#include "SessionView.h"

namespace velmo {

class ForwardingView : public SessionView {
 public:
  // Only a reference is kept, so the wrapped view must outlive this one.
  explicit ForwardingView(SessionView& inner) : inner_(inner) {}

  void ShowMessage(const std::string& text) override { inner_.ShowMessage(text); }
  void StartTimer(int periodMs) override { inner_.StartTimer(periodMs); }
  void KillTimer() override { inner_.KillTimer(); }
  // The wrapped view fills `chosen`, and its answer comes back as given.
  bool ChooseModules(const ModuleListRequest& request, std::vector<std::uint8_t>& chosen) override {
    return inner_.ChooseModules(request, chosen);
  }

  void OnExchangeBegan() override { inner_.OnExchangeBegan(); }
  void OnExchangeHalted() override { inner_.OnExchangeHalted(); }
  // A subclass that overrides this and skips forwarding hides the ending from the wrapped view.
  void OnEnding(Ending ending, const std::string& message) override { inner_.OnEnding(ending, message); }
  void OnSessionEnded(Ending ending) override { inner_.OnSessionEnded(ending); }
  void OnModuleStarted(std::size_t moduleIndex, const ModuleEntry& module) override {
    inner_.OnModuleStarted(moduleIndex, module);
  }
  void OnPhase(PhaseCode code) override { inner_.OnPhase(code); }
  void OnUnitRestarting(bool erased) override { inner_.OnUnitRestarting(erased); }
  void OnModuleProgress(std::size_t moduleIndex, std::uint32_t bytesDone, std::uint32_t length) override {
    inner_.OnModuleProgress(moduleIndex, bytesDone, length);
  }
  void OnScannerIdentified(const ScannerInfoBlock& block) override { inner_.OnScannerIdentified(block); }

  void Beep() override { inner_.Beep(); }
  void SetNotice(const std::string& text, NoticeKind kind) override { inner_.SetNotice(text, kind); }
  void SetModuleName(const std::string& text) override { inner_.SetModuleName(text); }
  void SetStatusArrows(const std::string& text) override { inner_.SetStatusArrows(text); }
  void SetPhaseText(const std::string& text) override { inner_.SetPhaseText(text); }
  void SetPercentText(const std::string& text) override { inner_.SetPercentText(text); }
  void SetProgress(int percent) override { inner_.SetProgress(percent); }
  void EnableControl(ViewControl control, bool enabled) override { inner_.EnableControl(control, enabled); }
  void FocusControl(ViewControl control, bool selectAll) override { inner_.FocusControl(control, selectAll); }
  void SetDocumentPath(const std::string& path) override { inner_.SetDocumentPath(path); }

 protected:
  // Protected so subclasses can forward after doing their own work.
  SessionView& inner_;
};

}  // namespace velmo
