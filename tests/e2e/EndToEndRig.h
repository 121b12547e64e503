#pragma once
// One front end without a window: session control, the real link and the
// terminal's event loop, against simulated scanners behind pseudo-terminals.
// Documents are built into a fresh folder per test.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "DocumentBuilder.h"
#include "LoggingView.h"
#include "PtyScannerServer.h"
#include "SessionLoop.h"
#include "TempDir.h"
#include "UpgradeSession.h"

namespace velmo::test {

using namespace std::chrono_literals;

// A unit that restarts quickly; no line-rate delay.
ScannerOptions QuickScanner();

// Small documents in the style of the bundled samples.
DocumentBuilder SmallApplicationDocument();  // main program in target 1, two modules in target 2
DocumentBuilder SmallHostDocument();         // host program, both sector modules, a font area

// A sector of the unit in plain form, read from its memory.
Block PlainSector(const PtyScannerServer& server, std::uint32_t address);

// The frames the link put on the line, as its trace reports them from the monitor thread.
class SentFrames {
 public:
  void Add(std::span<const std::uint8_t> bytes);
  std::vector<std::uint8_t> Last() const;
  // Waits until `frame` has been sent `count` times; false at the timeout.
  bool WaitFor(const Frame& frame, std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable added_;
  std::vector<std::vector<std::uint8_t>> frames_;
};

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new simulated scanner, serving; the latest one is what Run talks to.
  PtyScannerServer& Serve(ScannerOptions options = QuickScanner());
  std::string Write(const DocumentBuilder& builder, const std::string& name);

  // Starts the operation on the latest scanner and runs the loop until the
  // session ends; a session still running at the deadline is stopped and
  // counts as Stopped.
  Ending Run(const std::string& document, Operation operation);
  // Starts the operation and runs the loop until `condition` holds.
  bool StartAndRunUntil(const std::string& document, Operation operation, const std::function<bool()>& condition);

  // The unit holds every module of the document at its address; the sector
  // modules with the unit's own fields kept from `before`, and the sector of
  // the document's kind with the document's date and version recorded.
  void ExpectUnitHoldsDocument(const std::string& document, const Block& applicationBefore, const Block& hostBefore);

  std::size_t Count(const std::string& logEntry) const;
  void ExpectIdle() const;

  TempDir temp;
  const std::filesystem::path dir = temp.Path();
  std::vector<std::unique_ptr<PtyScannerServer>> servers;
  std::vector<std::string> log;
  LoggingView view{log};
  SessionLoop loop;
  SentFrames sent;
  // Every unit's record goes to the test's folder.
  UpgradeSession session{view, loop, RecordDestination{"velmo-test", dir / "UPGRADES.JSONL", {}},
                         SerialPortLink([this](TraceDirection direction, std::span<const std::uint8_t> bytes, int) {
                           if (direction == TraceDirection::Sent) sent.Add(bytes);
                         })};
};

}  // namespace velmo::test
