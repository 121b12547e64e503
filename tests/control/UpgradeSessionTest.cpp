// The one session object: whatever ends a session that reached a unit, the
// unit gets exactly one record, and it names the document actually sent.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "DocumentBuilder.h"
#include "FakeLink.h"
#include "LoggingView.h"
#include "PatternBytes.h"
#include "SessionLoop.h"
#include "TempDir.h"
#include "UpgradeSession.h"
#include "WorkingDirectory.h"

namespace velmo::test {
namespace {

using json = nlohmann::json;

// The link factory stores the sink it receives, so Deliver can post notifications as the monitor
// would. It returns a FakeLink that writes into the same log as the view.
class UpgradeSessionTest : public ::testing::Test {
 protected:
  // Module i gets id i and 600 pattern bytes seeded with i + 1. Its name includes the file name,
  // so two documents never match.
  std::string WriteDocument(const std::string& name, std::size_t modules) {
    DocumentBuilder builder;
    builder.SetKind(DocumentKind::Host).SetDate("2024-05-01").SetVersion("V3.10");
    for (std::size_t i = 0; i < modules; ++i) {
      builder.Add({static_cast<std::uint16_t>(i), name + " module " + std::to_string(i),
                   PatternBytes(600, static_cast<std::uint32_t>(i + 1))});
    }
    EXPECT_TRUE(builder.WriteTo(dir / name));
    return (dir / name).string();
  }

  bool Start(const std::string& document) {
    StartRequest request;
    request.documentPath = document;
    request.portPath = "/dev/ttyFAKE0";
    return session.Start(request);
  }

  // As the monitor posts it, handed over by the loop as the front end's thread would.
  void Deliver(const Notification& notification) {
    // The notification is stamped with the control's current session, and one loop pass delivers
    // it.
    sink({session.Control().CurrentSession(), notification});
    loop.RunOnce(SessionLoop::Clock::now());
  }

  // The record file holds one JSON object per line. Each line is parsed in order.
  std::vector<json> Records() const {
    std::ifstream in(dir / "UPGRADES.JSONL");
    std::vector<json> records;
    for (std::string line; std::getline(in, line);) records.push_back(json::parse(line));
    return records;
  }

  TempDir temp;
  const std::filesystem::path dir = temp.Path();
  std::vector<std::string> log;
  LoggingView view{log};
  SessionLoop loop;
  NotificationSink sink;
  // Records go to UPGRADES.JSONL in the temporary directory, which Records reads back.
  UpgradeSession session{view, loop, RecordDestination{"velmo-test", dir / "UPGRADES.JSONL", {}},
                         [this](SessionMachine&, const SpeedFactors&, NotificationSink linkSink) {
                           sink = std::move(linkSink);
                           return std::make_unique<FakeLink>(log);
                         }};
};

// A second Start during a write first closes the first session as stopped, and that record keeps
// the first path. Start times never go backwards from one record to the next.
TEST_F(UpgradeSessionTest, StartingAnotherDocumentMidSessionRecordsTheFirstAsItWas) {
  const std::string first = WriteDocument("FIRST.BIN", 2);
  const std::string second = WriteDocument("SECOND.BIN", 3);
  ASSERT_TRUE(Start(first));
  Deliver(Notification::Module(0));
  ASSERT_TRUE(Start(second));  // Browse during the write
  session.Stop();

  const std::vector<json> records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["document"]["path"], first);
  EXPECT_EQ(records[0]["ending"], "stopped");
  EXPECT_LE(records[0]["start"].get<std::string>(), records[1]["start"].get<std::string>());
  EXPECT_EQ(records[1]["document"]["path"], second);
}

TEST_F(UpgradeSessionTest, AfterTheMainBoardNoticeTheRecordNamesTheSystemDocument) {
  WriteDocument("RQSYS.BIN", 1);
  // The working directory is moved to the documents' folder, and the record then names RQSYS.BIN
  // by that relative name.
  const WorkingDirectory inDocumentFolder(dir);
  ASSERT_TRUE(Start(WriteDocument("OPERATOR.BIN", 3)));
  Deliver(Notification::OldBoard());
  ASSERT_TRUE(session.Control().Running());
  session.Close();

  const std::vector<json> records = Records();
  // After the old-board notice the session is still running, and Close writes its single record.
  ASSERT_EQ(records.size(), 1u);  // the notice is no ending: one session, one record
  EXPECT_EQ(records[0]["document"]["path"], "RQSYS.BIN");
}

TEST_F(UpgradeSessionTest, ClosingRecordsASessionUnderWayOnceAndAnIdentificationNever) {
  ASSERT_TRUE(Start(WriteDocument("DOC.BIN", 1)));
  session.Close();
  // A second Close adds no record.
  session.Close();
  ASSERT_EQ(Records().size(), 1u);
  EXPECT_EQ(Records()[0]["ending"], "stopped");

  // This factory ignores the sink. Closing a session that only identified a unit must leave the
  // record file at one line.
  UpgradeSession identifying{
      view, loop, RecordDestination{"velmo-test", dir / "UPGRADES.JSONL", {}},
      [this](SessionMachine&, const SpeedFactors&, NotificationSink) { return std::make_unique<FakeLink>(log); }};
  StartRequest request;
  request.portPath = "/dev/ttyFAKE0";
  ASSERT_TRUE(identifying.Identify(request));
  identifying.Close();
  EXPECT_EQ(Records().size(), 1u);
}

}  // namespace
}  // namespace velmo::test
