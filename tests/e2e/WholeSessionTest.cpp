// Whole operations from Start to "operation complete!": the frames go over a
// pseudo-terminal to the simulated scanner, whose memory is read afterwards.
#include <algorithm>
#include <string>

#include "EndToEndRig.h"
#include "Frame.h"
#include "PatternBytes.h"
#include "Protocol.h"
#include "Texts.h"

namespace velmo::test {
namespace {

std::size_t FramesSent(const PtyScannerServer& server, const Frame& frame) {
  const auto received = server.Received();
  return static_cast<std::size_t>(std::ranges::count_if(
      received, [&](const ReceivedFrame& r) { return std::ranges::equal(r.bytes, frame.View()); }));
}

TEST_F(EndToEnd, WritingOperationsLeaveTheDocumentInTheUnit) {
  struct Case {
    const char* name;
    DocumentKind kind;
    Operation operation;
  };
  const Case cases[] = {
      {"application, Upgrade+Verify", DocumentKind::Application, Operation::UpgradeVerify},
      {"application, Upgrade", DocumentKind::Application, Operation::Upgrade},
      {"host, Upgrade+Verify", DocumentKind::Host, Operation::UpgradeVerify},
      {"host, Upgrade", DocumentKind::Host, Operation::Upgrade},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool application = c.kind == DocumentKind::Application;
    const std::string document = Write(application ? SmallApplicationDocument() : SmallHostDocument(),
                                       application ? "SAMPLE.BIN" : "SAMPLEX.BIN");
    const PtyScannerServer& scanner = Serve();
    const Block applicationBefore = PlainSector(scanner, kApplicationSectorAddress);
    const Block hostBefore = PlainSector(scanner, kHostSectorAddress);
    log.clear();

    ASSERT_EQ(Run(document, c.operation), Ending::Completed);
    EXPECT_EQ(view.messages, std::vector{texts::OperationComplete(static_cast<unsigned>(c.operation))});
    ExpectIdle();
    ExpectUnitHoldsDocument(document, applicationBefore, hostBefore);

    // The application document's modules in target 2 cost one erase and, like
    // every Start of an application document, a switch before each handshake.
    EXPECT_EQ(FramesSent(scanner, frames::EraseChip()), application ? 1u : 0u);
    EXPECT_EQ(FramesSent(scanner, frames::SwitchCommand()), application ? 2u : 0u);
    EXPECT_EQ(Count("SetNotice:" + std::string(texts::kNoticeErasing)), application ? 1u : 0u);
    EXPECT_GT(Count("SetPercentText:100%"), 0u);
    EXPECT_EQ(FramesSent(scanner, frames::EndVerify()), c.operation == Operation::UpgradeVerify ? 1u : 0u);
    EXPECT_EQ(FramesSent(scanner, frames::EndWrite()), c.operation == Operation::Upgrade ? 1u : 0u);
    EXPECT_TRUE(scanner.Serving()) << scanner.Failure();
  }
}

// A module without data goes out as one block of filling, is read back as
// one, and shows as done, in either target, between modules and at the end.
TEST_F(EndToEnd, ModulesWithoutDataAreWrittenAsOneBlockOfFilling) {
  DocumentBuilder builder;
  builder.SetKind(DocumentKind::Application).SetDate("2025.01.31").SetVersion("V3.40");
  builder.Add({255, "MAIN PROGRAM", PatternBytes(600, 255)});
  builder.Add({16, "EMPTY SLOT", {}});
  builder.Add({17, "ENGINE SYSTEMS", PatternBytes(700, 17)});
  builder.Add({1025, "EMPTY BANK", {}});
  const std::string document = Write(builder, "EMPTY.BIN");
  const PtyScannerServer& scanner = Serve();
  const Block applicationBefore = PlainSector(scanner, kApplicationSectorAddress);
  const Block hostBefore = PlainSector(scanner, kHostSectorAddress);

  ASSERT_EQ(Run(document, Operation::UpgradeVerify), Ending::Completed);
  EXPECT_EQ(view.messages, std::vector{texts::OperationComplete(static_cast<unsigned>(Operation::UpgradeVerify))});
  ExpectUnitHoldsDocument(document, applicationBefore, hostBefore);
  EXPECT_EQ(FramesSent(scanner, frames::WriteBlock({})), 2u) << "one block of filling per empty module";
  const std::vector<std::uint8_t> filling(kBlockSize, 0xFF);
  EXPECT_EQ(scanner.ReadMemory(2, 0x380000, kBlockSize), filling);
  EXPECT_EQ(scanner.ReadMemory(2, 0x200000, kBlockSize), filling);
  for (const std::string module : {"1", "3"}) {
    const std::string progress = "OnModuleProgress:" + module + ":0/0";
    EXPECT_GT(Count(progress), 0u) << progress;
    for (auto at = std::ranges::find(log, progress); at != log.end(); at = std::find(at + 1, log.end(), progress)) {
      EXPECT_EQ(*(at - 2), "SetPercentText:100%") << "an empty module counts as done";
    }
  }
  ExpectIdle();
}

// "Verify" reads back what an earlier "Upgrade" left in the unit (the unit was
// switched off and on in between: its memory is kept, its line starts afresh).
TEST_F(EndToEnd, VerifyAfterUpgradeFindsTheModules) {
  for (const DocumentKind kind : {DocumentKind::Application, DocumentKind::Host}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const std::string document =
        Write(kind == DocumentKind::Application ? SmallApplicationDocument() : SmallHostDocument(), "DOC.BIN");
    Serve();
    ASSERT_EQ(Run(document, Operation::Upgrade), Ending::Completed);
    const TargetMemories upgraded = servers.back()->MemorySnapshot();

    PtyScannerServer& again = Serve();
    again.LoadMemory(upgraded);
    ASSERT_EQ(Run(document, Operation::Verify), Ending::Completed);
    EXPECT_EQ(view.messages, std::vector{texts::OperationComplete(static_cast<unsigned>(Operation::Verify))});
    EXPECT_EQ(FramesSent(again, frames::EraseChip()), 0u);
    EXPECT_EQ(FramesSent(again, frames::EndVerify()), 1u);
    EXPECT_EQ(again.MemorySnapshot(), upgraded) << "Verify writes nothing";
    ExpectIdle();

    // A unit that never got the document fails the same verification.
    Serve();
    EXPECT_EQ(Run(document, Operation::Verify), Ending::DataIncorrect);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_TRUE(view.messages[0].starts_with(std::string(texts::kScannerDataIncorrect) + "\nModule "))
        << view.messages[0];
  }
}

// A unit that answers the erase command makes the machine run the state again:
// the erase goes out a second time and Erased is posted twice. Here the front
// end is held at the erase phase until that has happened, so both reach it.
// The second belongs to the session the first one ended and must not start
// the exchange over once more.
TEST_F(EndToEnd, SecondErasedOfAnEndedSessionIsIgnored) {
  ScannerOptions options = QuickScanner();
  options.answerControl = true;
  Serve(options);
  bool secondErase = false;
  view.onCall = [&](const std::string& entry) {
    if (entry == "SetPhaseText:Erasure" && !secondErase) secondErase = sent.WaitFor(frames::EraseChip(), 2, 10s);
  };
  const std::string document = Write(SmallApplicationDocument(), "SAMPLE.BIN");
  ASSERT_EQ(Run(document, Operation::UpgradeVerify), Ending::Completed);
  EXPECT_TRUE(secondErase);
  EXPECT_EQ(view.messages, std::vector{texts::OperationComplete(static_cast<unsigned>(Operation::UpgradeVerify))});
  EXPECT_EQ(Count("SetNotice:" + std::string(texts::kNoticeErasing)), 1u);
}

}  // namespace
}  // namespace velmo::test
