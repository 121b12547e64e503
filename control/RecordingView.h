#pragma once
// A view in front of the front end's own: passes everything on, and gives the
// unit's record to `write` when a session that reached a unit ends.
#include <functional>
#include <optional>
#include <string>

#include "ForwardingView.h"
#include "UnitRecordCollector.h"

namespace velmo {

class RecordingView final : public ForwardingView {
 public:
  using RecordWriter = std::function<void(const UnitRecord&)>;
  RecordingView(SessionView& inner, UnitRecordCollector& collector, RecordWriter write)
      : ForwardingView(inner), collector_(collector), write_(std::move(write)) {}

  void OnEnding(Ending ending) override {
    message_.clear();
    ending_ = ending;
    inner_.OnEnding(ending);
  }
  void ShowMessage(const std::string& text) override {
    // The ending's message: a window's box waits for the operator, and the
    // record holds when the session ended, not when the box was closed.
    if (ending_) {
      message_ = text;
      Record(*ending_);
    }
    inner_.ShowMessage(text);
  }
  void OnModuleProgress(std::size_t moduleIndex, std::uint32_t bytesDone, std::uint32_t length) override {
    collector_.MarkTransferStart();
    inner_.OnModuleProgress(moduleIndex, bytesDone, length);
  }
  void OnSessionEnded(Ending ending) override {
    // Written before the front end hears of the end, so a finished run has its record.
    Record(ending);
    ending_.reset();
    recorded_ = false;
    inner_.OnSessionEnded(ending);
  }

 private:
  void Record(Ending ending) {
    if (recorded_) return;
    recorded_ = true;
    if (const auto record = collector_.End(ending, message_); record && write_) write_(*record);
  }

  UnitRecordCollector& collector_;
  RecordWriter write_;
  std::optional<Ending> ending_;  // announced, the session not yet ended
  std::string message_;           // the ending's
  bool recorded_ = false;
};

}  // namespace velmo
