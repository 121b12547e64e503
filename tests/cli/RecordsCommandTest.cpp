// velmo-cli records: the table, its filters and the lines passed through.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "CapturedStream.h"
#include "Cli.h"
#include "TempDir.h"
#include "UnitRecordJson.h"
#include "Utf8Path.h"

namespace velmo::cli {
namespace {

// Builds one record per call. The last identity byte is `last`, so the second and third records
// share the identity ending in 02 and the host number 300. Minutes 1, 2 and 3 give end times one
// minute apart, which the table shows in that order.
UnitRecord Unit(std::string port, std::uint8_t last, std::uint16_t host, std::string ending, int minute) {
  UnitRecord record;
  record.endTime = IsoUtc(1797140400 + 60 * minute, 0);
  record.port = std::move(port);
  record.operation = Operation::Upgrade;
  RecordedIdentity identity;
  identity.seriesCode = 28;
  identity.hostNumber = host;
  identity.identityBytes = {0x53, 0x49, 0x4D, 0, 0, 0, 0, last};
  record.identity = identity;
  record.ending = std::move(ending);
  // Only a record whose ending Completed() rejects gets a message and a failure place, so here
  // only the write-error record has them.
  if (!record.Completed()) {
    // The table keeps to the message's first line: the second one says where, as the row does.
    record.message = "Scanner write error!\nModule MAIN, block 3 of 4, scanner address 0x00010200.";
    // The table shows this place as "module 3, block 3, address 0x10200", the same module and
    // block that the message's second line names.
    record.failure = FailurePlace::OfBlock(3, 2, 4, 0x10200);
  }
  return record;
}

class RecordsCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string content;
    // The records are written oldest first. `lines` keeps each record's exact JSON line, so the
    // --json cases can compare output byte for byte with whole lines of the file.
    for (const UnitRecord& record :
         {Unit("/dev/ttyUSB0", 1, 258, "completed", 1), Unit("/dev/ttyUSB1", 2, 300, "write-error", 2),
          Unit("/dev/ttyUSB0", 2, 300, "completed", 3)}) {
      lines.push_back(RecordLine(record));
      content += lines.back();
    }
    // The file ends with an unterminated fragment as its fourth line. The command must skip it
    // without failing.
    file = temp.Write("UPGRADES.JSONL", content + "{\"start\":\"2026-");  // torn by a power cut
  }

  // Each test passes only options: the command name and this fixture's file are put in front of
  // them here.
  int Run(std::vector<std::string_view> args) {
    args.insert(args.begin(), "records");
    args.insert(args.begin() + 1, file);
    return RunCli(args, CliStreams{out.File(), err.File()});
  }

  test::TempDir temp;
  std::string file;
  std::vector<std::string> lines;
  CapturedStream out, err;
};

// The fragment is not a record, so it is neither a row nor a reason to fail: the status is still
// 0.
TEST_F(RecordsCommandTest, TableNewestLastWithTheTornLineSkipped) {
  EXPECT_EQ(Run({}), 0);
  const std::string text = out.Text();
  // In the failed row, the place comes in parentheses before the message, and only the message's
  // first line is shown.
  EXPECT_EQ(text,
            "Ended (UTC)          Port            Operation       Identity           Host  Result\n"
            "2026-12-13 05:41:00  /dev/ttyUSB0    upgrade         53494d0000000001    258  completed\n"
            "2026-12-13 05:42:00  /dev/ttyUSB1    upgrade         53494d0000000002    300  write-error (module 3, "
            "block 3, address 0x10200): Scanner write error!\n"
            "2026-12-13 05:43:00  /dev/ttyUSB0    upgrade         53494d0000000002    300  completed\n");
  // The warning about the cut line goes to err, so out holds nothing but the table.
  EXPECT_NE(err.Text().find("line 4 was cut short"), std::string::npos) << err.Text();
}

struct FilterCase {
  std::vector<std::string_view> args;
  std::vector<std::size_t> shown;  // indices into the file's whole lines
};

TEST_F(RecordsCommandTest, FiltersAndJsonLines) {
  // The cases show that filters combine, that --identity accepts hex in either case or the decimal
  // host number, and that "0258" still matches host 258. When no record matches, --json prints
  // nothing at all rather than "No records.".
  const FilterCase cases[] = {
      {{"--json"}, {0, 1, 2}},
      {{"--json", "--failed"}, {1}},
      {{"--json", "--port", "/dev/ttyUSB0"}, {0, 2}},
      {{"--json", "--identity", "53494D0000000002"}, {1, 2}},
      {{"--json", "--identity", "258"}, {0}},
      {{"--json", "--identity", "53494d0000000002", "--port", "/dev/ttyUSB1", "--failed"}, {1}},
      {{"--json", "--identity", "ffffffffffffffff"}, {}},
      {{"--json", "--identity", "0258"}, {0}},  // the number, not its digits
  };
  for (const FilterCase& c : cases) {
    CapturedStream caseOut;
    std::vector<std::string_view> args = {"records", file};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(RunCli(args, CliStreams{caseOut.File(), err.File()}), 0);
    std::string expected;
    for (const std::size_t i : c.shown) expected += lines[i];
    EXPECT_EQ(caseOut.Text(), expected) << c.args.size();
  }
}

// The result column names a block as the failure line does, also for lines
// written when "block" counted from 0; places that are no block by their name.
TEST_F(RecordsCommandTest, FailurePlacesOfThisAndEarlierVersions) {
  struct Case {
    const char* failure;
    const char* shown;
  };
  // The cases cover the current form, where block_number counts from 1, and the older form, where
  // "block" counts from 0, so 29 is shown as 30. Named places are shown with no block. A module
  // that is not a number leaves out the parenthesis entirely. 2105088 is shown in hex as 0x201F00.
  const Case cases[] = {
      {R"({"place":"module-block","module":2,"block_number":30,"blocks":64,"scanner_address":2105088})",
       "write-error (module 2, block 30, address 0x201F00)"},
      {R"({"module":2,"block":29,"scanner_address":2105088})", "write-error (module 2, block 30, address 0x201F00)"},
      {R"({"place":"closing-frame","module":null,"block_number":null})", "write-error (closing-frame)"},
      {R"({"place":"handshake"})", "write-error (handshake)"},
      {R"({"module":"x"})", "write-error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    // Each case overwrites OLD.JSONL with one record that has only an end time, an ending and a
    // failure.
    const std::string path =
        temp.Write("OLD.JSONL", std::string(R"({"end":"2026-12-13T05:41:00.000Z","ending":"write-error","failure":)") +
                                    c.failure + "}\n");
    CapturedStream caseOut;
    EXPECT_EQ(RunCli(std::vector<std::string_view>{"records", path}, CliStreams{caseOut.File(), err.File()}), 0);
    // The search includes the newline, so the row must end right after the place: these records
    // have no message to follow it.
    EXPECT_NE(caseOut.Text().find(std::string(c.shown) + "\n"), std::string::npos) << caseOut.Text();
  }
}

TEST_F(RecordsCommandTest, NothingToShowAndAMissingFile) {
  // No identity matches 0. That still counts as success, with the table replaced by one line.
  EXPECT_EQ(Run({"--identity", "0"}), 0);
  EXPECT_EQ(out.Text(), "No records.\n");
  CapturedStream missingErr;
  const std::string missing = (temp.Path() / "NONE.JSONL").string();
  // A file that cannot be opened gives status 1 and the system's reason after the path.
  EXPECT_EQ(RunCli(std::vector<std::string_view>{"records", missing}, CliStreams{out.File(), missingErr.File()}), 1);
  EXPECT_NE(missingErr.Text().find("NONE.JSONL: No such file or directory"), std::string::npos);
}

// A file with no record at all is refused in one line; an empty one holds no records yet.
TEST_F(RecordsCommandTest, AFileThatIsNoRecordsFile) {
  struct Case {
    std::string name;
    std::string content;
    int status;
    std::string out;
    std::string err;
  };
  // Content with no record line at all is refused with status 1. An empty file, or one with only
  // blank lines, is accepted as holding no records yet.
  const Case cases[] = {
      {"document", std::string("\x01\x02\0\x58\nV2.40\n\xff\xfe\n", 15), 1, "",
       ": not a records file (none of its lines is a record)\n"},
      {"empty", "", 0, "No records.\n", ""},
      {"blank lines", "\n \r\n", 0, "No records.\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = temp.Write("DOC", c.content);
    CapturedStream caseOut, caseErr;
    EXPECT_EQ(RunCli(std::vector<std::string_view>{"records", path}, CliStreams{caseOut.File(), caseErr.File()}),
              c.status);
    EXPECT_EQ(caseOut.Text(), c.out);
    EXPECT_EQ(caseErr.Text(), c.err.empty() ? "" : "velmo-cli: " + path + c.err);
  }
}

TEST_F(RecordsCommandTest, AFileNamedInAnyScript) {
  // The command line gives UTF-8 text; a system whose own path encoding is not UTF-8 must still find the file.
  const std::filesystem::path named = temp.Path() / PathFromUtf8("记录 Übersicht.JSONL");
  std::filesystem::copy_file(file, named);
  EXPECT_EQ(RunCli(std::vector<std::string_view>{"records", Utf8FromPath(named)}, CliStreams{out.File(), err.File()}),
            0)
      << err.Text();
  // A row for ttyUSB1 proves the copy was found and read, not just that the command returned 0.
  EXPECT_NE(out.Text().find("/dev/ttyUSB1"), std::string::npos) << out.Text();
}

}  // namespace
}  // namespace velmo::cli
