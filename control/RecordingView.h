#pragma once
// A view in front of the front end's own: passes everything on, and gives the
// unit's record to `write` when a session that reached a unit ends.
#include <functional>

#include "ForwardingView.h"
#include "UnitRecordCollector.h"

namespace velmo {

class RecordingView final : public ForwardingView {
 public:
  using RecordWriter = std::function<void(const UnitRecord&)>;
  RecordingView(SessionView& inner, UnitRecordCollector& collector, RecordWriter write)
      : ForwardingView(inner), collector_(collector), write_(std::move(write)) {}

  void OnEnding(Ending ending) override {
    collector_.OnEnding();
    inner_.OnEnding(ending);
  }
  void ShowMessage(const std::string& text) override {
    collector_.OnMessage(text);
    inner_.ShowMessage(text);
  }
  void OnSessionEnded(Ending ending) override {
    // Written before the front end hears of the end, so a finished run has its record.
    if (const auto record = collector_.End(ending); record && write_) write_(*record);
    inner_.OnSessionEnded(ending);
  }

 private:
  UnitRecordCollector& collector_;
  RecordWriter write_;
};

}  // namespace velmo
