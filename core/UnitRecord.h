#pragma once
// What one session did to one unit: which document went into which scanner,
// over which port, and how it ended. One line of the record file.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FailurePlace.h"
#include "ModuleTransfer.h"
#include "Operation.h"

namespace velmo {

struct SectorTexts {
  std::string version;
  std::string date;
  bool operator==(const SectorTexts&) const = default;
};

struct ScannerTexts {
  SectorTexts application;
  SectorTexts host;
  bool operator==(const ScannerTexts&) const = default;
};

// The scanner as the identification read it from its information sectors.
struct RecordedIdentity {
  std::uint8_t seriesCode = 0;
  bool seriesAccepted = false;  // a <128> unit
  std::uint16_t hostNumber = 0;
  std::array<std::uint8_t, 8> identityBytes{};
  bool blank = false;  // identity bytes zero and host number unset
  ScannerTexts texts;
  bool operator==(const RecordedIdentity&) const = default;
};

struct RecordedModule {
  std::size_t index = 0;
  std::uint32_t id = 0;
  std::string name;  // for display, UTF-8
  std::uint8_t target = 1;
  std::uint32_t address = 0;
  std::uint32_t length = 0;
  ModuleOutcome outcome = ModuleOutcome::NotReached;
  bool operator==(const RecordedModule&) const = default;
};

struct RecordedDocument {
  std::string path;
  std::uint64_t size = 0;
  std::string sha256;  // lower-case hex; empty when the file could not be read again
  DocumentKind kind = DocumentKind::Application;
  std::string date;  // for display, UTF-8
  std::string version;
  bool operator==(const RecordedDocument&) const = default;
};

struct UnitRecord {
  std::string startTime;  // UTC, ISO 8601
  std::string endTime;
  std::string program;  // which front end, and its release and commit
  std::string programVersion;
  std::string port;
  std::string adapter;    // empty when discovery does not know the port
  std::string usbSerial;  // empty when unknown
  Operation operation = Operation::Upgrade;
  int baud = 0;
  RecordedDocument document;
  std::optional<RecordedIdentity> identity;  // absent when never read ("Verify" reads none)
  std::optional<ScannerTexts> textsAtEnd;    // what the sectors hold when the session ended
  std::vector<RecordedModule> modules;       // the selected modules, in the order of the transfer
  std::string ending;                        // a stable name: "completed", "write-error", ...
  std::string message;                       // the system's own words, as shown
  std::optional<FailurePlace> failure;       // where the exchange failed, or where a stopped one stood
  std::uint64_t bytesWritten = 0;            // module data the scanner accepted
  std::uint64_t bytesRead = 0;               // module data read back and compared
  double durationSeconds = 0;                // Start to the end
  double transferSeconds = 0;                // first module start to the end; 0 when none started
  bool operator==(const UnitRecord&) const = default;

  bool Completed() const;
};

}  // namespace velmo
