/*
 * Checks the upgrade record file. RecordLine turns a UnitRecord into one JSON line, and IsoUtc
 * writes UTC times. ParseRecords and ReadRecordFile read such lines back, skipping blank, cut or
 * damaged ones with a warning. AppendLine adds a line to the file. The append tests tie writer and
 * reader together: a torn last line does not swallow the next record, and lines appended from
 * several threads come back whole.
 */
#include "RecordFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

#include "LineAppend.h"
#include "TempDir.h"
#include "UnitRecordJson.h"

namespace velmo {
namespace {

// Fills every field so the JSON test reaches each part of the line. The second argument of IsoUtc
// is milliseconds, so 7 shows as .007.
UnitRecord SampleRecord() {
  UnitRecord record;
  record.startTime = IsoUtc(1797140509, 7);
  record.endTime = IsoUtc(1797140570, 250);
  record.program = "velmo-cli";
  record.programVersion = "2.7 (commit abc)";
  record.port = "/dev/ttyUSB0";
  record.adapter = "FT232R USB UART";
  record.usbSerial = "A9XK1";
  record.operation = Operation::UpgradeVerify;
  record.baud = 115200;
  record.document = {"/tmp/APP.BIN", 70000, std::string(64, 'e'), DocumentKind::Application, "2026-12-01", "V1.2"};
  RecordedIdentity identity;
  identity.seriesCode = 28;
  identity.seriesAccepted = true;
  identity.hostNumber = 0x1234;
  identity.identityBytes = {1, 2, 3, 4, 5, 6, 7, 0xAB};
  identity.texts = {{"V1.0", "2025-01-01"}, {"H2.0", "2024-05-05"}};
  record.identity = identity;
  // The name holds non-ASCII text and quotes, which must come back intact after JSON escaping.
  record.modules = {{1, 7, "主程序 \"main\"", 1, 0x1000, 300, ModuleOutcome::Failed}};
  record.ending = "data-incorrect";
  record.message = "Scanner data (program) incorrect!";
  record.failure = FailurePlace::OfBlock(1, 1, 2, 0x1100, 0x1104);
  record.bytesWritten = 300;
  record.bytesRead = 256;
  record.durationSeconds = 61.2434;
  return record;
}

TEST(UnitRecordJsonTest, OneLineWithEveryField) {
  const std::string line = RecordLine(SampleRecord());
  ASSERT_EQ(line.back(), '\n');
  // The only newline is the last byte, so one record is one line.
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  const auto json = nlohmann::json::parse(line);
  EXPECT_EQ(json["start"], "2026-12-13T05:41:49.007Z");
  EXPECT_EQ(json["port"]["usb_serial"], "A9XK1");
  EXPECT_EQ(json["operation"], "upgrade-verify");
  EXPECT_EQ(json["update_mode"], "quick");
  EXPECT_EQ(json["document"]["kind"], "application");
  EXPECT_EQ(json["identity"]["series_code"], 28);
  // 128 is 100 plus the series code 28, the rule ScannerInfoBlock::VersionNumber follows.
  EXPECT_EQ(json["identity"]["version_number"], 128);
  EXPECT_EQ(json["identity"]["host_number"], 0x1234);
  // Identity bytes are written as two lowercase hex digits each, so 0xAB becomes ab.
  EXPECT_EQ(json["identity"]["identity_bytes"], "01020304050607ab");
  EXPECT_EQ(json["identity"]["texts"]["host"]["date"], "2024-05-05");
  // texts_at_end was never set in the sample, so it comes out as null.
  EXPECT_TRUE(json["texts_at_end"].is_null());
  EXPECT_EQ(json["modules"][0]["name"], "主程序 \"main\"");
  EXPECT_EQ(json["modules"][0]["outcome"], "failed");
  EXPECT_EQ(json["failure"]["scanner_address"], 0x1100);
  EXPECT_EQ(json["failure"]["place"], "module-block");
  EXPECT_EQ(json["failure"]["block_number"], 2) << "as people count blocks";
  EXPECT_EQ(json["failure"]["differing_address"], 0x1104);
  // 61.2434 s is kept to three decimals.
  EXPECT_EQ(json["duration_s"], 61.243);
}

TEST(UnitRecordJsonTest, BytesThatAreNotUtf8DoNotCostTheRecord) {
  UnitRecord record = SampleRecord();
  record.message = "bad \xff byte";
  const auto json = nlohmann::json::parse(RecordLine(record));
  // The invalid byte becomes U+FFFD, so the line still parses and the rest of the record is kept.
  EXPECT_EQ(json["message"], "bad \xEF\xBF\xBD byte");
}

TEST(UnitRecordJsonTest, UtcTimes) {
  EXPECT_EQ(IsoUtc(0, 0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(IsoUtc(951825599, 999), "2000-02-29T11:59:59.999Z");
}

struct ParseCase {
  std::string content;
  std::size_t records;
  std::vector<std::string> warnings;
};

// Lines are counted from 1, blank ones included, and blank lines are skipped without a warning. An
// incomplete last line is reported as cut short. An incomplete line with more lines after it, or a
// line that parses but is not a record, such as a JSON array, is reported as not a whole record.
// In every case the other records are still read.
TEST(RecordFileTest, SkipsTornAndDamagedLines) {
  const std::string a = "{\"n\":1}", b = "{\"n\":2}";
  const ParseCase cases[] = {
      {"", 0, {}},
      {a + "\n" + b + "\n", 2, {}},
      {a + "\n\n  \n" + b + "\n", 2, {}},
      {a + "\n{\"n\":2,\"x\":", 1, {"line 2 was cut short (a crash or power cut while it was written); skipped"}},
      {a + "\n{\"n\":2\n" + b + "\n", 2, {"line 2 is not a whole record (cut short earlier, or damaged); skipped"}},
      {"[1,2]\n" + a + "\n", 1, {"line 1 is not a whole record (cut short earlier, or damaged); skipped"}},
      {a + "\n" + b, 2, {}},  // a whole record whose line end is missing is still whole
  };
  for (const ParseCase& c : cases) {
    const RecordReading reading = ParseRecords(c.content);
    EXPECT_EQ(reading.records.size(), c.records) << c.content;
    EXPECT_EQ(reading.warnings, c.warnings) << c.content;
  }
  // A record keeps its line's text without the line end.
  EXPECT_EQ(ParseRecords(a + "\n").records.at(0).line, a);
}

TEST(RecordFileTest, MissingFileIsAnError) {
  test::TempDir dir;
  EXPECT_FALSE(ReadRecordFile(dir.Path() / "UPGRADES.JSONL").Ok());
}

// The file ends in a torn line. The appended record lands on a line of its own, so reading finds
// records 1 and 3 and one warning for the torn line.
TEST(LineAppendTest, AppendsAfterATornLastLineOnALineOfItsOwn) {
  test::TempDir dir;
  const std::string path = dir.Write("UPGRADES.JSONL", "{\"n\":1}\n{\"n\":2,\"to");
  ASSERT_TRUE(AppendLine(path, "{\"n\":3}\n").ok);
  const RecordReading reading = ReadRecordFile(path);
  ASSERT_EQ(reading.records.size(), 2u);
  EXPECT_EQ(reading.records[1].object["n"], 3);
  EXPECT_EQ(reading.warnings.size(), 1u);
}

TEST(LineAppendTest, RefusesAFolderWithAReason) {
  test::TempDir dir;
  // A folder cannot be appended to, and the result says so with a reason.
  const AppendResult result = AppendLine(dir.Path(), "{}\n");
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.reason.empty());
}

// Lines long enough that an interleaved write would show inside one.
TEST(LineAppendTest, ThreadsNeverInterleaveInsideALine) {
  test::TempDir dir;
  const std::filesystem::path path = dir.Path() / "UPGRADES.JSONL";
  constexpr int kThreads = 4, kLines = 50;
  std::vector<std::thread> writers;
  // 4 writers × 50 lines gives 200 records, each over 3000 bytes of one letter per writer. A pad
  // holding another writer's letter, or any warning, would show two writes mixed in one line. path
  // is captured by reference and outlives the threads because all are joined below.
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&path, t] {
      for (int i = 0; i < kLines; ++i) {
        const nlohmann::json line = {{"writer", t}, {"n", i}, {"pad", std::string(3000, static_cast<char>('a' + t))}};
        AppendLine(path, line.dump() + "\n");
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  const RecordReading reading = ReadRecordFile(path);
  EXPECT_TRUE(reading.warnings.empty());
  ASSERT_EQ(reading.records.size(), static_cast<std::size_t>(kThreads * kLines));
  for (const RecordEntry& entry : reading.records) {
    const int writer = entry.object["writer"];
    EXPECT_EQ(entry.object["pad"], std::string(3000, static_cast<char>('a' + writer)));
  }
}

}  // namespace
}  // namespace velmo
