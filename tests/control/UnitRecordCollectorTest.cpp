// The record a session leaves: a host-document upgrade played on the session
// machine, and what the collector makes of the machine's facts.
#include "UnitRecordCollector.h"

#include <gtest/gtest.h>

#include <cstring>

#include "PatternBytes.h"
#include "RecordRig.h"
#include "RecordingView.h"

namespace velmo::test {
namespace {

class UnitRecordCollectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DocumentBuilder builder;
    builder.SetKind(DocumentKind::Host).SetDate("2026.12.13-late").SetVersion("H2.40-long-version");
    builder.Add({0x0101, "HOST PROGRAM", PatternBytes(300, 1)});
    builder.Add({0x0102, "EMPTY", {}});
    r.Load(builder, Operation::Upgrade);
  }

  // The unit's sectors, as the identification will read them.
  void Identify() {
    Block host{};
    host[0] = 0x12, host[1] = 0x34;  // host number
    host[59] = 28;                   // series byte
    std::memcpy(&host[7], "H1.00", 5);
    std::memcpy(&host[17], "2020.01.01", 10);
    Block application{};
    std::memcpy(&application[40], "UNIT0007", 8);
    std::memcpy(&application[90], "V9.99", 5);
    r.rig.unit.Put(1, kHostSectorAddress, Encoded(host));
    r.rig.unit.Put(1, kApplicationSectorAddress, Encoded(application));
  }

  RecordRig r;
  UnitRecordCollector& collector = r.collector;
};

TEST_F(UnitRecordCollectorTest, CompletedUpgradeRecordsTheDocumentInTheHostSector) {
  Identify();
  r.Start({0, 1});
  r.rig.Drive();
  const std::optional<UnitRecord> record = collector.End(Ending::Completed, "Upgradeoperation complete!");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->ending, "completed");
  EXPECT_EQ(record->adapter, "KD-232");
  EXPECT_EQ(record->usbSerial, "KD4711");
  EXPECT_EQ(record->document.kind, DocumentKind::Host);
  EXPECT_EQ(record->document.sha256.size(), 64u);
  ASSERT_TRUE(record->identity);
  EXPECT_EQ(record->identity->hostNumber, 0x1234);
  EXPECT_EQ(record->identity->identityBytes, (std::array<std::uint8_t, 8>{'U', 'N', 'I', 'T', '0', '0', '0', '7'}));
  EXPECT_EQ(record->identity->texts.host, (SectorTexts{"H1.00", "2020.01.01"}));
  ASSERT_TRUE(record->textsAtEnd);
  // The closing write-back keeps 11 bytes of the date and 10 of the version.
  EXPECT_EQ(record->textsAtEnd->host, (SectorTexts{"H2.40-long", "2026.12.13-"}));
  EXPECT_EQ(record->textsAtEnd->application, record->identity->texts.application);
  ASSERT_EQ(record->modules.size(), 2u);
  EXPECT_EQ(record->modules[0].outcome, ModuleOutcome::Written);
  EXPECT_EQ(record->modules[1].outcome, ModuleOutcome::Written);  // an empty module's one block of filling
  EXPECT_EQ(record->bytesWritten, 300u);
  EXPECT_FALSE(record->failure);
}

TEST_F(UnitRecordCollectorTest, RefusedBlockIsLocatedAndLeavesTheTextsAsTheyWere) {
  Identify();
  r.Start({0, 1});
  r.rig.Drive(RecordRig::NthFrame(3, "01 03 03", 3));  // the empty module's block of filling
  r.rig.Feed(Refused());
  const std::optional<UnitRecord> record = collector.End(Ending::WriteError, "Scanner write error!");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->ending, "write-error");
  EXPECT_EQ(record->message, "Scanner write error!");
  ASSERT_TRUE(record->failure);
  EXPECT_EQ(*record->failure, FailurePlace::OfBlock(1, 0, 1, record->modules[1].address));
  EXPECT_EQ(record->modules[0].outcome, ModuleOutcome::Written);
  EXPECT_EQ(record->modules[1].outcome, ModuleOutcome::Failed);
  EXPECT_EQ(record->textsAtEnd->host, record->identity->texts.host);
}

TEST_F(UnitRecordCollectorTest, OnlySessionsThatReachedAUnitAreRecorded) {
  EXPECT_FALSE(collector.End(Ending::DocumentRefused, "The document is damaged"));
  EXPECT_FALSE(collector.End(Ending::PortUnavailable, "This COM is unavailable, change another COM!"));

  // Stopped during the handshake: a record without identity, outcomes or
  // message, standing at the handshake.
  r.Start({0, 1});
  const std::optional<UnitRecord> record = collector.End(Ending::Stopped, "");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->message, "");
  EXPECT_FALSE(record->identity);
  EXPECT_FALSE(record->textsAtEnd);
  EXPECT_EQ(record->failure, FailurePlace::At(ExchangePoint::Handshake));
  for (const RecordedModule& module : record->modules) EXPECT_EQ(module.outcome, ModuleOutcome::NotReached);
}

// A window's box waits for the operator: the record is written before it opens, once.
TEST_F(UnitRecordCollectorTest, TheRecordIsWrittenBeforeTheEndingsBoxOpens) {
  std::vector<UnitRecord> written;
  struct BoxView : SessionView {
    explicit BoxView(const std::vector<UnitRecord>& written) : records(written) {}
    void ShowMessage(const std::string& /*text*/) override { recordsAtBox.push_back(records.size()); }
    void StartTimer(int /*periodMs*/) override {}
    void KillTimer() override {}
    bool ChooseModules(const ModuleListRequest& /*request*/, std::vector<std::uint8_t>& /*chosen*/) override {
      return false;
    }
    const std::vector<UnitRecord>& records;
    std::vector<std::size_t> recordsAtBox;
  } box(written);
  RecordingView view(box, collector, [&written](const UnitRecord& record) { written.push_back(record); });

  Identify();
  r.Start({0, 1});
  view.ShowMessage("COM write error!");  // in the middle: no record yet
  r.rig.Drive();
  view.OnEnding(Ending::Completed, "Upgradeoperation complete!");
  view.ShowMessage("Upgradeoperation complete!");
  view.OnSessionEnded(Ending::Completed);
  EXPECT_EQ(box.recordsAtBox, (std::vector<std::size_t>{0, 1}));
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].message, "Upgradeoperation complete!");
}

}  // namespace
}  // namespace velmo::test
