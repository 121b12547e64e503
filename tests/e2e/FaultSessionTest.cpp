// A unit that refuses, corrupts, falls silent, garbles its replies or goes
// away: every session ends with the message that names the cause, and none hangs.
#include <string>

#include "EndToEndRig.h"
#include "SessionTexts.h"
#include "Texts.h"

namespace velmo::test {
namespace {

TEST_F(EndToEnd, FaultsEndWithTheirMessage) {
  struct Case {
    const char* name;
    void (*inject)(ScannerFaults&);
    Operation operation;
    Ending ending;
    std::string message;
  };
  const std::string complete = texts::OperationComplete(static_cast<unsigned>(Operation::Upgrade));
  const std::string interrupted(texts::kComInterrupted);
  const Case cases[] = {
      {"refused block",
       [](ScannerFaults& f) {
         f.refuse = {{Command::WriteBlock, 2}};
       },
       Operation::Upgrade, Ending::WriteError,
       std::string(texts::kScannerWriteError) + "\nModule HOST PROGRAM, block 2 of 2, scanner address 0x00000100."},
      {"refused EndWrite",
       [](ScannerFaults& f) {
         f.refuse = {{Command::EndWrite, 1}};
       },
       Operation::Upgrade, Ending::WriteError,
       std::string(texts::kScannerWriteError) + "\n" + std::string(texts::kFailedAtClosing)},
      {"refused read-back",
       [](ScannerFaults& f) {
         f.refuse = {{Command::ReadBlock, 1}};
       },
       Operation::Verify, Ending::ReadError,
       std::string(texts::kScannerReadError) + "\nModule HOST PROGRAM, block 1 of 2, scanner address 0x00000000."},
      // Reads 1 and 2 are the information sectors; the 3rd is the first of the verification run.
      {"read-back differs",
       [](ScannerFaults& f) {
         f.corruptRead = {{3, 100, 0x10}};
       },
       Operation::UpgradeVerify, Ending::DataIncorrect,
       std::string(texts::kScannerDataIncorrect) +
           "\nModule HOST PROGRAM, block 1 of 2, scanner address 0x00000000; the first differing byte is at "
           "0x00000064."},
      {"silent unit", [](ScannerFaults& f) { f.silentAfterFrames = 6; }, Operation::Upgrade, Ending::Interrupted,
       interrupted},
      {"reply with an extra byte", [](ScannerFaults& f) { f.extraByteFrame = 4; }, Operation::Upgrade,
       Ending::Interrupted, interrupted},
      {"hang-up mid-transfer", [](ScannerFaults& f) { f.hangUpAfterFrames = 16; }, Operation::Upgrade,
       Ending::Interrupted, texts::LinkLost(0)},
      {"replies in pieces",
       [](ScannerFaults& f) {
         f.splitPieceBytes = 2;
         f.splitPause = 1ms;
       },
       Operation::Upgrade, Ending::Completed, complete},
      {"wrong handshake answers first",
       [](ScannerFaults& f) {
         f.handshakeAnswer = "NO";
         f.badHandshakes = 3;
       },
       Operation::Upgrade, Ending::Completed, complete},
  };
  const std::string document = Write(SmallHostDocument(), "SAMPLEX.BIN");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScannerOptions options = QuickScanner();
    c.inject(options.faults);
    Serve(options);
    EXPECT_EQ(Run(document, c.operation), c.ending);
    EXPECT_EQ(view.messages, std::vector{c.message});
    ExpectIdle();
  }
}

TEST_F(EndToEnd, StopInTheMiddleEndsAtOnce) {
  const std::string document = Write(SmallApplicationDocument(), "SAMPLE.BIN");
  PtyScannerServer& scanner = Serve();
  // Stop while the first module is being written.
  ASSERT_TRUE(StartAndRunUntil(document, Operation::Upgrade, [&] { return Count("SetPhaseText:Upgrade") > 0; }));
  session.Stop();

  EXPECT_EQ(view.endings, std::vector{Ending::Stopped});
  EXPECT_TRUE(view.messages.empty());
  ExpectIdle();
  EXPECT_EQ(view.notice, texts::kNoticeIdle);
  // The monitor is halted: once the unit has heard the last frame sent, nothing more comes.
  const std::vector<std::uint8_t> last = sent.Last();
  ASSERT_TRUE(scanner.WaitFor(
      [&](const ScannerModel& unit) { return !unit.Received().empty() && unit.Received().back().bytes == last; }, 5s));
  const std::size_t frames = scanner.Received().size();
  EXPECT_FALSE(scanner.WaitForFrames(frames + 1, 300ms));
  // Notifications the monitor posted before it halted may still be queued: they change nothing.
  const std::size_t shown = log.size();
  while (loop.RunOnce(SessionLoop::Clock::now() + 50ms)) {
  }
  EXPECT_EQ(log.size(), shown) << "a stopped session's late notifications are ignored";
  EXPECT_FALSE(loop.TimerRunning());
}

}  // namespace
}  // namespace velmo::test
