#pragma once
// A view in front of the front end's own: passes everything on, and gives the
// unit's record to `write` when a session that reached a unit ends.
#include <functional>

#include "SessionView.h"
#include "UnitRecordCollector.h"

namespace velmo {

class RecordingView final : public SessionView {
 public:
  using RecordWriter = std::function<void(const UnitRecord&)>;
  RecordingView(SessionView& inner, UnitRecordCollector& collector, RecordWriter write)
      : inner_(inner), collector_(collector), write_(std::move(write)) {}

  void ShowMessage(const std::string& text) override {
    collector_.OnMessage(text);
    inner_.ShowMessage(text);
  }
  void OnSessionEnded(Ending ending) override {
    // Written before the front end hears of the end, so a finished run has its record.
    if (const auto record = collector_.End(ending); record && write_) write_(*record);
    inner_.OnSessionEnded(ending);
  }

  void OnExchangeBegan() override { inner_.OnExchangeBegan(); }
  void OnExchangeHalted() override { inner_.OnExchangeHalted(); }
  void OnEnding(Ending ending) override { inner_.OnEnding(ending); }

  void Beep() override { inner_.Beep(); }
  void SetNotice(const std::string& text) override { inner_.SetNotice(text); }
  void SetModuleName(const std::string& text) override { inner_.SetModuleName(text); }
  void SetStatusArrows(const std::string& text) override { inner_.SetStatusArrows(text); }
  void SetPhaseText(const std::string& text) override { inner_.SetPhaseText(text); }
  void SetPercentText(const std::string& text) override { inner_.SetPercentText(text); }
  void SetProgress(int percent) override { inner_.SetProgress(percent); }
  void EnableControl(ViewControl control, bool enabled) override { inner_.EnableControl(control, enabled); }
  void FocusControl(ViewControl control, bool selectAll) override { inner_.FocusControl(control, selectAll); }
  void StartTimer(int periodMs) override { inner_.StartTimer(periodMs); }
  void KillTimer() override { inner_.KillTimer(); }
  bool ChooseModules(const ModuleListRequest& request, std::vector<std::uint8_t>& chosen) override {
    return inner_.ChooseModules(request, chosen);
  }
  void SetDocumentPath(const std::string& path) override { inner_.SetDocumentPath(path); }
  void OnScannerIdentified(const ScannerInfoBlock& block) override { inner_.OnScannerIdentified(block); }
  void OnModuleProgress(std::size_t moduleIndex, std::uint32_t bytesDone, std::uint32_t length) override {
    inner_.OnModuleProgress(moduleIndex, bytesDone, length);
  }

 private:
  SessionView& inner_;
  UnitRecordCollector& collector_;
  RecordWriter write_;
};

}  // namespace velmo
