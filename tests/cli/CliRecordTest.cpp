// The record of every unit, written by velmo-cli runs against the simulated
// scanner and read back with "velmo-cli records".
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "PtyScannerServer.h"
#include "SampleDocuments.h"
#include "Sha256.h"
#include "TempDir.h"

namespace velmo::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
// The deadline for each velmo-cli run in this file. RunToEnd fails the test when a run outlives
// it.
constexpr auto kRunTimeout = 60s;

// Reads one JSON value per line. json::parse throws on a malformed line, so files with torn lines
// are read through "records" instead.
std::vector<json> RecordsIn(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<json> records;
  for (std::string line; std::getline(in, line);) records.push_back(json::parse(line));
  return records;
}

// Each test gets its own temporary directory holding the sample documents. velmo-cli runs in that
// directory, so its default record file is defaultFile inside it.
class CliRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(samples::WriteAll(dir));
    application = (dir / samples::kApplicationFile).string();
  }

  // Short restart delays keep sessions quick. A second call replaces `server` and releases the
  // previous simulator.
  void StartScanner(const ScannerIdentity& identity, const ScannerFaults& faults = {}) {
    ScannerOptions options;
    options.switchRestart = 50ms;
    options.eraseRestart = 100ms;
    options.identity = identity;
    options.faults = faults;
    server = std::make_unique<PtyScannerServer>(options);
    server->Start();
  }

  CliResult Run(std::vector<std::string> args) {
    // Operation commands get the simulator's port and the quickest pacing; "records", with or
    // without a FILE, gets neither. A scanner must be started before any operation is run, because
    // `server` is dereferenced here.
    if (args.size() > 1 && args[0] != "records") {
      args.insert(args.end(), {"--port", server->DevicePath()});
      args = AtQuickestPacing(std::move(args));
    }
    return RunToEnd(VELMO_CLI_PROGRAM, args, dir, kRunTimeout);
  }

  // temp is declared before dir, and dir before defaultFile, because each initializer reads the
  // member declared above it.
  TempDir temp;
  const std::filesystem::path dir = temp.Path();
  const std::filesystem::path defaultFile = UserFolderOf(dir) / "UPGRADES.JSONL";
  std::string application;
  std::unique_ptr<PtyScannerServer> server;
};

// Every module of the record verified, and every byte of them written and read back.
void ExpectEveryModuleVerified(const json& record) {
  // Adds up the module lengths, so bytes written and bytes read must each equal the sum of all
  // module sizes.
  std::uint64_t total = 0;
  for (const json& module : record["modules"]) {
    EXPECT_EQ(module["outcome"], "verified") << module;
    total += module["length"].get<std::uint64_t>();
  }
  EXPECT_EQ(record["bytes_written"], total);
  EXPECT_EQ(record["bytes_read"], total);
}

TEST_F(CliRecordTest, UpgradeVerifyRecordsTheIdentityTheScannerGave) {
  ScannerIdentity identity;
  // Eight identity bytes; the record and the listing show them as 16 lowercase hex digits.
  identity.identity = {'U', 'N', 'I', 'T', '-', '0', '4', '2'};
  identity.hostNumber = 4242;
  identity.applicationVersion = "V2.00";
  identity.hostDate = "2020-02-02";
  StartScanner(identity);
  const CliResult result = Run({"upgrade-verify", application, "--quick"});
  ASSERT_EQ(result.status, 0) << result.err;

  // The directory is fresh, so this one run wrote exactly one record.
  const std::vector<json> records = RecordsIn(defaultFile);
  ASSERT_EQ(records.size(), 1u);
  const json& record = records[0];
  EXPECT_EQ(record["program"], "velmo-cli");
  EXPECT_EQ(record["port"]["path"], server->DevicePath());
  EXPECT_EQ(record["operation"], "upgrade-verify");
  EXPECT_EQ(record["update_mode"], "quick");
  EXPECT_EQ(record["document"]["sha256"], Sha256::HexOfFile(application).value());
  EXPECT_EQ(record["document"]["size"], std::filesystem::file_size(application));
  EXPECT_EQ(record["document"]["kind"], "application");
  // The hex form of the eight bytes set above, two digits per byte.
  EXPECT_EQ(record["identity"]["identity_bytes"], "554e49542d303432");
  EXPECT_EQ(record["identity"]["host_number"], 4242);
  EXPECT_EQ(record["identity"]["series_code"], 28);
  EXPECT_EQ(record["identity"]["texts"]["application"]["version"], "V2.00");
  EXPECT_EQ(record["identity"]["texts"]["host"]["date"], "2020-02-02");
  // The closing write-back put the document's texts into the application sector.
  EXPECT_EQ(record["texts_at_end"]["application"]["version"], record["document"]["version"]);
  // The host sector's texts stay as they were read at the start.
  EXPECT_EQ(record["texts_at_end"]["host"], record["identity"]["texts"]["host"]);
  ASSERT_EQ(record["modules"].size(), 3u);
  ExpectEveryModuleVerified(record);
  EXPECT_EQ(record["ending"], "completed");
  EXPECT_EQ(record["message"], "Upgrade+Verifyoperation complete!");
  EXPECT_TRUE(record["failure"].is_null());

  // Run with no FILE, so the listing comes from the same default file. The row shows operation,
  // identity, host number and ending in fixed columns.
  const CliResult shown = Run({"records"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("upgrade-verify  554e49542d303432   4242  completed"), std::string::npos) << shown.out;
}

// Every module written and verified, then the scanner refuses the closing
// frame: the record, the listing and the JSON ended event all name the
// closing frame, and no module is blamed.
TEST_F(CliRecordTest, ClosingFrameRefusedAfterEveryModuleVerified) {
  ScannerFaults refuseClosing;
  // Only the first EndVerify frame is refused, so every module has been written and verified
  // before the failure.
  refuseClosing.refuse.push_back({Command::EndVerify, 1});
  StartScanner({}, refuseClosing);
  const CliResult result = Run({"upgrade-verify", application, "--quick", "--json"});
  EXPECT_EQ(result.status, 6) << result.err;
  EXPECT_NE(result.err.find("The scanner refused the closing frame, after the last module."), std::string::npos)
      << result.err;

  // place names the closing frame while every module-related field is null; this is how the
  // failure blames no module.
  const json closingFrame = {{"place", "closing-frame"}, {"module", nullptr},          {"block_number", nullptr},
                             {"blocks", nullptr},        {"scanner_address", nullptr}, {"differing_address", nullptr}};
  const std::vector<json> records = RecordsIn(defaultFile);
  ASSERT_EQ(records.size(), 1u);
  const json& record = records[0];
  EXPECT_EQ(record["ending"], "write-error");
  EXPECT_EQ(record["failure"], closingFrame);
  ExpectEveryModuleVerified(record);

  // With --json, stdout holds one JSON event per line, and the last "ended" event is kept.
  std::optional<json> ended;
  std::istringstream events(result.out);
  for (std::string line; std::getline(events, line);) {
    if (json event = json::parse(line); event["event"] == "ended") ended = event;
  }
  ASSERT_TRUE(ended) << result.out;
  EXPECT_EQ((*ended)["failure"], closingFrame);

  const CliResult shown = Run({"records"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("write-error (closing-frame): Scanner write error!"), std::string::npos) << shown.out;
}

TEST_F(CliRecordTest, FailuresRefusalsAndTheChosenFile) {
  ScannerFaults refuseThirdBlock;
  refuseThirdBlock.refuse.push_back({Command::WriteBlock, 3});
  StartScanner({}, refuseThirdBlock);
  // The first two runs name station-a.jsonl, so their records go there in run order rather than
  // into defaultFile.
  EXPECT_EQ(Run({"upgrade", application, "--record", "station-a.jsonl"}).status, 6);

  ScannerIdentity blank;
  // With these identity settings the scanner refuses the upgrade, and the record marks
  // identity.blank as true.
  blank.identity = {};
  blank.hostNumber = 0xFFFF;
  StartScanner(blank);
  EXPECT_EQ(Run({"upgrade", application, "--record", "station-a.jsonl"}).status, 5);
  // A new simulator for the --no-record run, which must leave defaultFile uncreated.
  StartScanner({});
  EXPECT_EQ(Run({"upgrade", application, "--no-record"}).status, 0);
  EXPECT_FALSE(std::filesystem::exists(defaultFile));

  const std::vector<json> records = RecordsIn(dir / "station-a.jsonl");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["ending"], "write-error");
  EXPECT_EQ(records[0]["message"],
            "Scanner write error!\nModule MAIN PROGRAM, block 3 of 64, scanner address 0x00072500.");
  // The first module's third block, as the message counts it: two accepted before it.
  EXPECT_EQ(records[0]["failure"], (json{{"place", "module-block"},
                                         {"module", 0},
                                         {"block_number", 3},
                                         {"blocks", 64},
                                         {"scanner_address", 0x72300 + 2 * 256},
                                         {"differing_address", nullptr}}));
  EXPECT_EQ(records[0]["modules"][0]["outcome"], "failed");
  // The session stops at the failing module, so later modules are never started.
  EXPECT_EQ(records[0]["modules"][1]["outcome"], "not-reached");
  // 512 bytes are the two 256-byte blocks accepted before the refused third one. The same count
  // puts block 3 at 0x72300 + 2 * 256 = 0x72500, as the message says.
  EXPECT_EQ(records[0]["bytes_written"], 512);
  EXPECT_EQ(records[1]["ending"], "scanner-refused");
  EXPECT_EQ(records[1]["identity"]["blank"], true);
  EXPECT_EQ(records[1]["message"], "Illegal operation made program damage. Turn back the machine to ZEF Company。");

  // Both records in this file ended without completing, so the filtered listing must show both.
  const CliResult failed = Run({"records", "station-a.jsonl", "--failed", "--json"});
  EXPECT_EQ(failed.status, 0) << failed.err;
  std::istringstream lines(failed.out);
  std::size_t count = 0;
  // count rises once per line, so lines that fail the check are counted too.
  for (std::string line; std::getline(lines, line); ++count) EXPECT_NE(json::parse(line)["ending"], "completed");
  EXPECT_EQ(count, 2u);
}

TEST_F(CliRecordTest, TornLastLineIsSkippedAndTheNextRecordStaysWhole) {
  StartScanner({});
  // A fresh scanner holds none of the document: the verification fails at the first block.
  ASSERT_EQ(Run({"verify", application}).status, 8);
  std::ofstream(defaultFile, std::ios::app) << "{\"start\":\"2026-12-13T0";  // the power went
  CliResult shown = Run({"records"});
  EXPECT_EQ(shown.status, 0);
  // A cut-short last line is reported on stderr but does not fail the listing.
  EXPECT_NE(shown.err.find("line 2 was cut short"), std::string::npos) << shown.err;
  EXPECT_NE(shown.out.find("verify"), std::string::npos) << shown.out;

  ASSERT_EQ(Run({"verify", application}).status, 8);
  shown = Run({"records", "--json"});
  std::istringstream lines(shown.out);
  std::size_t count = 0;
  // Both whole records come from "verify" runs against fresh simulators, so they match field for
  // field.
  for (std::string line; std::getline(lines, line); ++count) {
    const json record = json::parse(line);
    EXPECT_TRUE(record["identity"].is_null()) << "verify reads no identity";
    EXPECT_EQ(record["failure"]["module"], 0);
    EXPECT_EQ(record["failure"]["block_number"], 1);
    // The address of the first block, the same base from which block 3's address was computed
    // above.
    EXPECT_EQ(record["failure"]["scanner_address"], 0x72300);
  }
  EXPECT_EQ(count, 2u);
  EXPECT_NE(shown.err.find("line 2 is not a whole record"), std::string::npos) << shown.err;
}

// Without a FILE, "records" reads where the operations and the window write:
// the working directory when it holds CONFIG.INI, SELECTION.INI or
// UPGRADES.JSONL, else the user's folder. A named file always wins.
struct RecordsPlaceCase {
  const char* name;
  std::vector<std::string> inWorking;  // files of the working directory; UPGRADES.JSONL holds a "working" record
  bool userRecords;                    // the user's folder holds a "user" record
  std::vector<std::string> args;       // after "records"
  std::string shown;                   // the record listed; empty: none, and `err` says why
  std::vector<std::string> err;        // parts of stderr; "@" stands for the working directory
};

class RecordsPlace : public testing::TestWithParam<RecordsPlaceCase> {
 protected:
  // Builds one JSONL line whose port.path names the place it was put, so the output tells which
  // file was read.
  static std::string Record(const std::string& where) {
    return R"({"end":"2026-12-13T05:41:49.007Z","ending":"completed","port":{"path":")" + where + "\"}}\n";
  }
  TempDir temp;
  const std::filesystem::path dir = temp.Path();
};

TEST_P(RecordsPlace, WorkingDirectoryWithFilesElseUserFolder) {
  const RecordsPlaceCase& c = GetParam();
  // Only UPGRADES.JSONL gets a record. The other names are created empty, because only their
  // presence is tested.
  for (const std::string& name : c.inWorking) temp.Write(name, name == "UPGRADES.JSONL" ? Record("working") : "");
  if (c.userRecords) {
    std::filesystem::create_directories(UserFolderOf(dir));
    std::ofstream(UserFolderOf(dir) / "UPGRADES.JSONL") << Record("user");
  }
  // named.jsonl exists in every case, so only the arguments decide whether it is read.
  temp.Write("named.jsonl", Record("named"));

  std::vector<std::string> args{"records", "--json"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const CliResult result = RunToEnd(VELMO_CLI_PROGRAM, args, dir, kRunTimeout);
  // An empty `shown` means the run must fail and print nothing on stdout.
  if (c.shown.empty()) {
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(result.out, "");
  } else {
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, Record(c.shown));
  }
  for (std::string part : c.err) {
    // Only the first "@" of a part is replaced; each expected part holds at most one.
    if (const std::size_t at = part.find('@'); at != std::string::npos) part.replace(at, 1, dir.string());
    EXPECT_NE(result.err.find(part), std::string::npos) << part << "\n" << result.err;
  }
  // Cases that expect no message require stderr to be completely empty.
  if (c.err.empty()) {
    EXPECT_EQ(result.err, "");
  }
  // When a FILE is named, stderr must not explain where a default file was looked for.
  if (!c.args.empty()) {
    EXPECT_EQ(result.err.find("looked in"), std::string::npos) << "a named file is not looked for";
  }
}

// Each case's name becomes its test name, so it may hold only letters, digits and underscores, as
// googletest requires.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordsPlace,
    testing::Values(
        RecordsPlaceCase{"UserFolderWhenTheWorkingDirectoryHoldsNone", {"README.TXT"}, true, {}, "user", {}},
        RecordsPlaceCase{"WorkingDirectoryWithItsRecords", {"UPGRADES.JSONL"}, true, {}, "working", {}},
        RecordsPlaceCase{"NamedFileWins", {"UPGRADES.JSONL"}, true, {"named.jsonl"}, "named", {}},
        RecordsPlaceCase{"NoneAnywhereSaysWhere",
                         {},
                         false,
                         {},
                         "",
                         {"@/user-config/velmo/UPGRADES.JSONL: ",
                          "looked in the user's folder, as the working directory @ holds none of CONFIG.INI, "
                          "SELECTION.INI, UPGRADES.JSONL; \"velmo-cli records FILE\" reads another file"}},
        RecordsPlaceCase{"SettingsWithoutRecordsSaysWhere",
                         {"CONFIG.INI"},
                         true,
                         {},
                         "",
                         {"@/UPGRADES.JSONL: ", "looked in the working directory only, as it holds one of CONFIG.INI"}},
        RecordsPlaceCase{"MissingNamedFileIsNamedAlone", {}, true, {"gone.jsonl"}, "", {"velmo-cli: gone.jsonl: "}}),
    [](const testing::TestParamInfo<RecordsPlaceCase>& param) { return param.param.name; });

}  // namespace
}  // namespace velmo::test
