#pragma once
// Gathers the record of one unit: the document and port at Start, then at
// the end what the session machine states of the exchange (the identity it
// read, each module's outcome, the bytes moved, where it failed or stood).
// Nothing is worked out again from notifications. All calls on the front
// end's thread; End only once the monitor is halted, as the machine's facts
// are read there.
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Operation.h"
#include "SessionMachine.h"
#include "SessionView.h"
#include "UnitRecord.h"

namespace velmo {

struct RecordStart {
  std::string program;  // the front end: "velmo-cli", "velmo"
  std::string documentPath;
  std::string port;
  std::string adapter;  // from discovery, when it knows the port
  std::string usbSerial;
  Operation operation = Operation::Upgrade;
  int baud = 0;
};

class UnitRecordCollector {
 public:
  explicit UnitRecordCollector(const SessionMachine& machine) : machine_(machine) {}

  // Before Start: reads the document for its size, digest and texts.
  void Begin(const RecordStart& start);
  // The session went on with another document (the system document after
  // the main-board notice): the record names what was actually sent.
  void ChangeDocument(const std::string& path);
  // The first module's transfer began (a view hears its first module
  // progress): the start of the record's transfer time. Later calls keep it.
  void MarkTransferStart();
  // The record with the ending's own message (empty when it showed none), or
  // nothing when the session never reached a unit (the document was refused
  // or the port could not be opened).
  std::optional<UnitRecord> End(Ending ending, const std::string& message);

  static std::string_view EndingName(Ending ending);
  // The unit as its information block shows it, texts decoded for display.
  static RecordedIdentity IdentityOf(const ScannerInfoBlock& block);
  // Where a session with this ending failed, or stood when it was stopped or
  // cut off; none for a completed or cancelled one, nor for one that never
  // reached a unit. Once the monitor is halted.
  static std::optional<FailurePlace> FailureOf(Ending ending, const SessionMachine& machine);

 private:
  std::optional<ScannerTexts> TextsAtEnd() const;

  const SessionMachine& machine_;
  UnitRecord started_;                // what Begin knows; End completes a copy
  std::vector<ModuleEntry> modules_;  // the document's table, copied: the document may close first
  std::chrono::steady_clock::time_point startTime_{};
  std::optional<std::chrono::steady_clock::time_point> transferStartTime_;
};

}  // namespace velmo
