#pragma once
// One session as every front end runs it: the speed factors, the session
// machine, the document loader, the link, the unit's record and the control,
// owned here in the order their lifetimes need (the link's monitor reads the
// machine and the speeds; the control uses all of them). A front end supplies
// only its view, its notification transport and where the records go.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "DocumentLoader.h"
#include "NotificationTransport.h"
#include "PortInfo.h"
#include "RecordingView.h"
#include "SerialLink.h"
#include "SessionControl.h"
#include "SessionMachine.h"
#include "SpeedFactors.h"
#include "UnitRecordCollector.h"

namespace velmo {

// Where a front end's records go.
struct RecordDestination {
  std::string program;                        // the front end, as the record names it: "velmo", "velmo-cli"
  std::optional<std::filesystem::path> file;  // none: keep no record
  // A record that could not be kept: "FILE: REASON; this unit is not recorded".
  std::function<void(const std::string&)> complain;
};

// Makes the session's link; the serial port unless a test stands in another.
using LinkMaker = std::function<std::unique_ptr<SerialLink>(SessionMachine&, const SpeedFactors&, NotificationSink)>;
LinkMaker SerialPortLink(TraceSink trace = {});

class UpgradeSession {
 public:
  UpgradeSession(SessionView& view, NotificationTransport& transport, RecordDestination records,
                 LinkMaker makeLink = SerialPortLink());
  ~UpgradeSession();
  UpgradeSession(const UpgradeSession&) = delete;
  UpgradeSession& operator=(const UpgradeSession&) = delete;

  // Loads the document, opens request.portPath and begins; the unit's record
  // begins here. `known` is what discovery knows of the port, for the record.
  bool Start(const StartRequest& request, const std::optional<PortInfo>& known = std::nullopt);
  // Reads the unit's identity and writes nothing; no document, no record.
  bool Identify(const StartRequest& request);
  void Stop() { control_.OnStop(); }
  void OnTimer() { control_.OnTimer(); }
  // The front end closes: a session under way is stopped, and so recorded
  // where it stood; then the monitor is halted and the port and document closed.
  void Close();

  SpeedFactors& Speeds() { return speeds_; }
  const SpeedFactors& Speeds() const { return speeds_; }
  DocumentLoader& Loader() { return loader_; }
  const DocumentLoader& Loader() const { return loader_; }
  const SessionControl& Control() const { return control_; }
  SessionSnapshot Snapshot() const { return control_.Snapshot(); }
  // After the session: the last record made, kept or not.
  const std::optional<UnitRecord>& LastRecord() const { return lastRecord_; }
  // After the session, once its monitor is halted: the unit's information block.
  const ScannerInfoBlock& InfoBlock() const { return machine_.InfoBlock(); }
  const SessionMachine& Machine() const { return machine_; }

 private:
  void Keep(const UnitRecord& record);

  RecordDestination records_;
  std::optional<UnitRecord> lastRecord_;
  SpeedFactors speeds_;
  SessionMachine machine_;
  DocumentLoader loader_;
  std::unique_ptr<SerialLink> link_;  // its monitor posts to the transport, which outlives it
  UnitRecordCollector collector_;
  RecordingView recordingView_;
  SessionControl control_;
  bool recording_ = false;  // the session under way keeps a record
  bool closed_ = false;
};

}  // namespace velmo
