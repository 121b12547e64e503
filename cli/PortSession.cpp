#include "PortSession.h"

#include "RecordWriter.h"
#include "UnitRecordJson.h"
#include "TraceLine.h"

namespace velmo::cli {
namespace {

constexpr std::string_view kIdentifyOperation = "identify";  // beside the operations' names in the events

TraceSink TraceTo(std::FILE* err, const std::string& label) {
  return [err, label](TraceDirection direction, std::span<const std::uint8_t> bytes, int state) {
    // One call per line: the monitors of a station write to the same stream.
    std::fprintf(err, "%s%s\n", label.c_str(), TraceLine(direction, bytes, state).c_str());
  };
}

RecordingView::RecordWriter AppendingFor(const SessionPlan& plan) {
  if (!plan.recordFile) return {};
  return AppendRecordsTo(*plan.recordFile, [err = plan.err](const std::string& text) {
    std::fprintf(err, "velmo-cli: %s\n", text.c_str());
  });
}

}  // namespace

PortSession::PortSession(const SessionPlan& plan, std::string port, std::optional<PortInfo> info, TerminalOutput output,
                         std::string label)
    : plan_(plan),
      port_(std::move(port)),
      info_(std::move(info)),
      view_(loop_, output, [this] { return machine_.AwaitingHandshake(); }),
      link_(machine_, speeds_, loop_.Sink(),
            plan.trace ? TraceTo(plan.err, label.empty() ? label : label + ": ") : TraceSink{}),
      collector_(machine_),
      frontView_(plan.json != nullptr ? static_cast<SessionView&>(jsonView_.emplace(view_, *plan.json, machine_))
                                      : view_),
      recordingView_(frontView_, collector_,
                     [this, append = AppendingFor(plan)](const UnitRecord& record) {
                       record_ = record;  // for the summary, kept or not
                       if (append) append(record);
                     }),
      control_(recordingView_, link_, machine_, loader_, speeds_) {
  speeds_.callSpeedFactor = plan.callSpeed;
  speeds_.frameSpeedFactor = plan.frameSpeed;
  if (plan.previousChoice) loader_.Restore(plan.previousDocument, *plan.previousChoice);
  view_.RequestModules(plan.modules);
  control_.SetObserver([this](const Notification& notification) {
    if (jsonView_) jsonView_->OnNotification(notification);
  });
  loop_.Attach(control_);
}

void PortSession::Run() {
  const auto started = SessionLoop::Clock::now();
  StartRequest request = plan_.request;
  request.portPath = port_;
  const RecordStart start{"velmo-cli",
                          plan_.identify ? std::string() : request.documentPath,
                          request.portPath,
                          info_ ? info_->description : "",
                          info_ ? info_->serialNumber : "",
                          request.operation,
                          request.baud};
  if (jsonView_) jsonView_->Begin(start, plan_.identify ? kIdentifyOperation : OperationName(request.operation));
  if (plan_.identify) {
    control_.OnIdentify(request);
  } else {
    collector_.Begin(start);
    control_.OnStart(request);
  }
  loop_.RunUntil([&] { return view_.SessionEnding().has_value() || stopped_.load(); },
                 SessionLoop::Clock::time_point::max());
  if (!view_.SessionEnding()) control_.OnStop();  // stopped: the only other way out of the loop
  // The monitor is halted and the port closed before anything else is said.
  control_.Shutdown();
  view_.Finish();
  if (jsonView_) jsonView_->Finish(SessionEnding());
  if (plan_.identify && view_.SessionEnding() == Ending::Completed) {
    identified_ = UnitRecordCollector::IdentityOf(machine_.InfoBlock());
  }
  seconds_ = std::chrono::duration<double>(SessionLoop::Clock::now() - started).count();
}

void PortSession::Stop() {
  stopped_ = true;
  loop_.Interrupt();
}

std::optional<RecordedIdentity> PortSession::Identity() const {
  if (identified_) return identified_;
  return record_ ? record_->identity : std::nullopt;
}

}  // namespace velmo::cli
