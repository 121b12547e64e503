#pragma once
// Gathers the record of one unit from what a session reports: the document
// and port at Start, the identity read at identification, each module's
// progress, and how the session ended. All calls on the front end's thread.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Notification.h"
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
  // A notification the control accepted, before it acts on it.
  void OnNotification(const Notification& notification);
  // The record, with the ending's message, or nothing when the session never
  // reached a unit (the document was refused or the port could not be opened).
  std::optional<UnitRecord> End(Ending ending, const std::string& message);

  static std::string_view EndingName(Ending ending);
  // The unit as its information block shows it, texts decoded for display.
  static RecordedIdentity IdentityOf(const ScannerInfoBlock& block);

 private:
  struct ModuleState {
    std::uint32_t written = 0;  // bytes the scanner accepted
    std::uint32_t read = 0;     // bytes read back and found equal
    bool writeDone = false;
    bool readDone = false;
  };
  enum class Direction { None, Write, Read };

  void FinishReadBack();
  std::optional<FailureLocation> Location() const;
  ModuleOutcome OutcomeOf(std::size_t index, Ending ending) const;
  std::optional<ScannerTexts> TextsAtEnd(Ending ending) const;
  RecordedIdentity IdentityNow() const;

  // Everything gathered since Begin.
  struct Gathered {
    UnitRecord record;
    std::vector<ModuleEntry> modules;  // the document's table, copied: the document may close first
    std::vector<ModuleState> states;
    bool verificationStarted = false;
    bool moduleStarting = false;  // between a module start and its first block
    Direction direction = Direction::None;
    std::optional<std::size_t> current;  // module under transfer
    std::chrono::steady_clock::time_point started{};
    std::optional<std::chrono::steady_clock::time_point> transferStarted;
    std::array<char, 20> date{};
    std::array<char, 20> version{};
  };

  const SessionMachine& machine_;
  Gathered g_;
};

}  // namespace velmo
