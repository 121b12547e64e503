/*
 * Wires one upgrade session together: it builds the link from the given maker or a serial port
 * link, routes the transport's notifications to the control, and puts a recording view between the
 * front end's view and the control so each ending reaches the collector. Keep stores the finished
 * record and appends it as one line to the records file. Start and Identify stop any running
 * session first, and Close runs once, from the destructor if not before.
 */
#include "UpgradeSession.h"

#include "LineAppend.h"
#include "RQSerialPort.h"
#include "UnitRecordJson.h"
#include "Utf8Path.h"

namespace velmo {

LinkMaker SerialPortLink(TraceSink trace) {
  // Each port the maker builds gets the trace sink captured here.
  return [trace = std::move(trace)](SessionMachine& machine, const SpeedFactors& speeds, NotificationSink sink) {
    return std::make_unique<RQSerialPort>(machine, speeds, std::move(sink), trace);
  };
}

UpgradeSession::UpgradeSession(SessionView& view, NotificationTransport& transport, RecordDestination records,
                               LinkMaker makeLink)
    : records_(std::move(records)),
      link_((makeLink ? makeLink : SerialPortLink())(machine_, speeds_, transport.Sink())),
      collector_(machine_),
      recordingView_(view, collector_, [this](const UnitRecord& record) { Keep(record); }),
      control_(recordingView_, *link_, machine_, loader_, speeds_) {
  // Every notification the transport delivers goes straight to the control, which ignores those of
  // a halted session.
  transport.SetHandler([this](const SessionNotification& notification) { control_.OnNotification(notification); });
}

UpgradeSession::~UpgradeSession() { Close(); }

bool UpgradeSession::Start(const StartRequest& request, const std::optional<PortInfo>& known) {
  // A session under way (Browse during a write) ends first, and is recorded as what it was.
  if (control_.Running()) control_.OnStop();
  // Only Start sessions are recorded; Identify clears this so that Keep drops its record.
  recording_ = true;
  collector_.Begin({records_.program, request.documentPath, request.portPath, known ? known->description : "",
                    known ? known->serialNumber : "", request.operation, request.baud});
  return control_.OnStart(request);
}

bool UpgradeSession::Identify(const StartRequest& request) {
  if (control_.Running()) control_.OnStop();
  recording_ = false;  // an identification changes nothing in the unit
  return control_.OnIdentify(request);
}

void UpgradeSession::Close() {
  // A second Close, such as the destructor's after an explicit one, does nothing.
  if (closed_) return;
  closed_ = true;
  if (control_.Running()) control_.OnStop();
  control_.Shutdown();
}

void UpgradeSession::Keep(const UnitRecord& record) {
  if (!recording_) return;
  // The last record is kept even when there is no records file or the append fails.
  lastRecord_ = record;
  if (!records_.file) return;
  const AppendResult result = AppendLine(*records_.file, RecordLine(record));
  // A failed append is reported only when a complain callback was given.
  if (!result.ok && records_.complain) {
    records_.complain(Utf8FromPath(*records_.file) + ": " + result.reason + "; this unit is not recorded");
  }
}

}  // namespace velmo
