/*
 * Runs one session of velmo-cli on one serial port. It builds a terminal view, an optional JSON
 * event view in front of it, the session control and its event loop. The constructor builds this
 * chain and applies the plan's speeds and module choices. Run sends the started event, starts
 * either an identification or the operation, and runs the loop until the session ends or Stop is
 * called. It then closes the port before finishing both views. Stop only sets a flag and
 * interrupts the loop, so the loop's own condition ends the run.
 */
#include "PortSession.h"

#include "TraceLine.h"
#include "UnitRecordJson.h"

namespace velmo::cli {
namespace {

constexpr std::string_view kIdentifyOperation = "identify";  // beside the operations' names in the events

TraceSink TraceTo(std::FILE* err, const std::string& label) {
  return [err, label](TraceDirection direction, std::span<const std::uint8_t> bytes, int state) {
    // One call per line: the monitors of a station write to the same stream.
    std::fprintf(err, "%s%s\n", label.c_str(), TraceLine(direction, bytes, state).c_str());
  };
}

RecordDestination RecordsOf(const SessionPlan& plan) {
  // Texts reported by the record writer are printed on stderr with the velmo-cli prefix.
  return {"velmo-cli", plan.recordFile,
          [err = plan.err](const std::string& text) { std::fprintf(err, "velmo-cli: %s\n", text.c_str()); }};
}

}  // namespace

PortSession::PortSession(const SessionPlan& plan, std::string port, std::optional<PortInfo> info, TerminalOutput output,
                         std::string label)
    : plan_(plan),
      port_(std::move(port)),
      info_(std::move(info)),
      view_(loop_, output, [this] { return session_.Snapshot().awaitingHandshake; }),
      session_(plan.json != nullptr
                   ? static_cast<SessionView&>(jsonView_.emplace(
                         view_, *plan.json,
                         [this](Ending ending) { return UnitRecordCollector::FailureOf(ending, session_.Machine()); }))
                   : view_,
               loop_, RecordsOf(plan),
               SerialPortLink(plan.trace ? TraceTo(plan.err, label.empty() ? label : label + ": ") : TraceSink{})) {
  session_.Speeds().callSpeedFactor = plan.callSpeed;
  session_.Speeds().frameSpeedFactor = plan.frameSpeed;
  view_.RequestModules(plan.modules);
  view_.MentionLastChoice(plan.lastChoice);
  // Every tick of the loop drives the session's timer.
  loop_.SetTickHandler([this] { session_.OnTimer(); });
}

void PortSession::Run() {
  const auto started = SessionLoop::Clock::now();
  StartRequest request = plan_.request;
  request.portPath = port_;
  if (jsonView_) {
    // An identification names no document in its started event.
    const RecordStart start{"velmo-cli",
                            plan_.identify ? std::string() : request.documentPath,
                            request.portPath,
                            info_ ? info_->description : "",
                            info_ ? info_->serialNumber : "",
                            request.operation,
                            request.baud};
    jsonView_->Begin(start, plan_.identify ? kIdentifyOperation : OperationName(request.operation));
  }
  if (plan_.identify) {
    session_.Identify(request);
  } else {
    session_.Start(request, info_);
  }
  // time_point::max sets no deadline, so only an ending or Stop leaves the loop.
  loop_.RunUntil([&] { return view_.SessionEnding().has_value() || stopped_.load(); },
                 SessionLoop::Clock::time_point::max());
  // Stopped (the only other way out of the loop): recorded where it stood.
  // The monitor is halted and the port closed before anything else is said.
  session_.Close();
  view_.Finish();
  if (jsonView_) jsonView_->Finish(SessionEnding());
  // Only a completed identification keeps its identity. Otherwise Identity() falls back to the
  // last unit record.
  if (plan_.identify && view_.SessionEnding() == Ending::Completed) {
    identified_ = UnitRecordCollector::IdentityOf(session_.InfoBlock());
  }
  // The seconds cover the whole run, from before the started event to after both views have
  // finished.
  seconds_ = std::chrono::duration<double>(SessionLoop::Clock::now() - started).count();
}

void PortSession::Stop() {
  stopped_ = true;
  loop_.Interrupt();
}

std::optional<RecordedIdentity> PortSession::Identity() const {
  if (identified_) return identified_;
  const std::optional<UnitRecord>& record = session_.LastRecord();
  return record ? record->identity : std::nullopt;
}

}  // namespace velmo::cli
