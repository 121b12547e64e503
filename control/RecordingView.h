#pragma once
// A view in front of the front end's own: passes everything on, and gives the
// unit's record to `write` when a session that reached a unit ends: once per
// session, as soon as its ending and message are known (a window's box then
// waits for the operator; the record holds when the session ended).
#include <functional>

#include "ForwardingView.h"
#include "UnitRecordCollector.h"

namespace velmo {

class RecordingView final : public ForwardingView {
 public:
  using RecordWriter = std::function<void(const UnitRecord&)>;
  RecordingView(SessionView& inner, UnitRecordCollector& collector, RecordWriter write)
      : ForwardingView(inner), collector_(collector), write_(std::move(write)) {}

  void OnEnding(Ending ending, const std::string& message) override {
    Record(ending, message);
    inner_.OnEnding(ending, message);
  }
  void OnModuleStarted(std::size_t moduleIndex, const ModuleEntry& module) override {
    collector_.MarkTransferStart();  // the first module's start counts
    inner_.OnModuleStarted(moduleIndex, module);
  }
  // Control names another document only when the session goes on with it.
  void SetDocumentPath(const std::string& path) override {
    collector_.ChangeDocument(path);
    inner_.SetDocumentPath(path);
  }
  void OnSessionEnded(Ending ending) override {
    Record(ending, {});  // only when the ending was not announced
    recorded_ = false;
    inner_.OnSessionEnded(ending);
  }

 private:
  void Record(Ending ending, const std::string& message) {
    if (recorded_) return;
    recorded_ = true;
    if (const auto record = collector_.End(ending, message); record && write_) write_(*record);
  }

  UnitRecordCollector& collector_;
  RecordWriter write_;
  bool recorded_ = false;
};

}  // namespace velmo
