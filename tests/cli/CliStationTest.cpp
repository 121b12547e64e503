// velmo-cli serving several simulated scanners at once (a station), and
// reading a scanner's identity without writing.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "PtyScannerServer.h"
#include "SampleDocuments.h"
#include "TempDir.h"

namespace velmo::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
// The deadline for each run in this file; runs here drive up to three simulated scanners.
constexpr auto kRunTimeout = 90s;

// Counts non-handshake frames whose third byte is the command code. That is the position where the
// EndVerify frame checked at the end of this file carries it. The size check guards that index.
std::size_t FramesOf(const ScannerModel& model, Command command) {
  return static_cast<std::size_t>(
      std::count_if(model.Received().begin(), model.Received().end(), [command](const ReceivedFrame& frame) {
        return !frame.handshake && frame.bytes.size() > 2 && frame.bytes[2] == static_cast<std::uint8_t>(command);
      }));
}

// '1' gives identity bytes ending in the byte '1' and host number 4200 + 1 = 4201, so each unit
// differs in both.
ScannerIdentity UnitNumbered(char n) {
  ScannerIdentity identity;
  identity.identity = {'S', 'T', 'A', 'T', 'I', 'O', 'N', static_cast<std::uint8_t>(n)};
  identity.hostNumber = static_cast<std::uint16_t>(4200 + (n - '0'));
  return identity;
}

std::string Hex(const std::array<std::uint8_t, 8>& bytes) {
  // Lowercase, high nibble first: byte 0x4f becomes "4f", so eight bytes give 16 digits, the form
  // velmo-cli prints.
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t b : bytes) hex += {kDigits[b >> 4], kDigits[b & 15]};
  return hex;
}

// The summary row of `port`: the line that starts with it after the heading.
std::string SummaryRow(const std::string& out, const std::string& port) {
  // Returns an empty string when there is no heading or no row, so a find on the result fails the
  // expectation.
  const std::size_t heading = out.find("PORT ");
  if (heading == std::string::npos) return {};
  const std::size_t at = out.find("\n" + port + " ", heading);
  if (at == std::string::npos) return {};
  // When the row is the last line and has no newline, find returns npos and substr takes the rest
  // of the output.
  return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

class CliStationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(samples::WriteAll(dir));
    application = (dir / samples::kApplicationFile).string();
  }

  // Each simulator stays in `servers`, so the returned reference is valid until servers shrinks or
  // the fixture ends.
  PtyScannerServer& AddScanner(const ScannerIdentity& identity, const ScannerFaults& faults = {}, int lineRate = 0) {
    ScannerOptions options;
    options.switchRestart = 50ms;
    options.eraseRestart = 100ms;
    options.identity = identity;
    options.faults = faults;
    options.lineRate = lineRate;
    servers.push_back(std::make_unique<PtyScannerServer>(options));
    servers.back()->Start();
    return *servers.back();
  }

  // The command on every scanner added, at the quickest pacing.
  std::vector<std::string> OnEveryPort(std::vector<std::string> args) const {
    // Ports are named in the order the scanners were added.
    for (const auto& server : servers) args.insert(args.end(), {"--port", server->DevicePath()});
    return AtQuickestPacing(std::move(args));
  }

  CliResult Run(const std::vector<std::string>& args) { return RunToEnd(VELMO_CLI_PROGRAM, args, dir, kRunTimeout); }

  // Reads the default record file fresh on each call. A second record for the same port would
  // overwrite the first in the map.
  std::map<std::string, json> RecordsByPort() const {
    std::map<std::string, json> records;
    std::ifstream in(UserFolderOf(dir) / "UPGRADES.JSONL");
    for (std::string line; std::getline(in, line);) {
      const json record = json::parse(line);
      records[record["port"]["path"].get<std::string>()] = record;
    }
    return records;
  }

  TempDir temp;
  const std::filesystem::path dir = temp.Path();
  std::string application;
  std::vector<std::unique_ptr<PtyScannerServer>> servers;
};

TEST_F(CliStationTest, EveryScannerCompletesAndHasItsOwnRecord) {
  std::vector<ScannerIdentity> identities;
  for (char n : {'1', '2', '3'}) {
    identities.push_back(UnitNumbered(n));
    AddScanner(identities.back());
  }
  const CliResult result = Run(OnEveryPort({"upgrade-verify", application, "--quick"}));
  ASSERT_EQ(result.status, 0) << result.out << result.err;

  const std::map<std::string, json> records = RecordsByPort();
  // One record per port: no run wrote two, and none was lost.
  ASSERT_EQ(records.size(), servers.size());
  for (std::size_t i = 0; i < servers.size(); ++i) {
    const std::string port = servers[i]->DevicePath();
    SCOPED_TRACE(port);
    // Plain output: every line of a port is led by its name.
    EXPECT_NE(result.out.find(port + ": Upgrade  MAIN PROGRAM  100%"), std::string::npos) << result.out;
    const std::string row = SummaryRow(result.out, port);
    EXPECT_NE(row.find("Upgrade+Verifyoperation complete!"), std::string::npos) << result.out;
    // For example, unit '1' must show its 16 hex digits followed by " host 4201".
    EXPECT_NE(row.find(Hex(identities[i].identity) + " host " + std::to_string(identities[i].hostNumber)),
              std::string::npos)
        << row;
    const json& record = records.at(port);
    EXPECT_EQ(record["ending"], "completed");
    EXPECT_EQ(record["identity"]["identity_bytes"], Hex(identities[i].identity));
    EXPECT_EQ(record["identity"]["host_number"], identities[i].hostNumber);
  }
}

TEST_F(CliStationTest, OneScannerRefusingABlockDoesNotStopTheOthers) {
  ScannerFaults refuseThirdBlock;
  refuseThirdBlock.refuse.push_back({Command::WriteBlock, 3});
  AddScanner(UnitNumbered('1'));
  const std::string refusing = AddScanner(UnitNumbered('2'), refuseThirdBlock).DevicePath();
  AddScanner(UnitNumbered('3'));
  const CliResult result = Run(OnEveryPort({"upgrade", application}));
  // The exit status reports the one failed port while the other two still complete.
  EXPECT_EQ(result.status, 12) << result.out << result.err;
  // Each stderr line of a port starts with its name, including the module line of the message.
  EXPECT_NE(result.err.find(refusing + ": Scanner write error!\n" + refusing + ": Module MAIN PROGRAM, block 3"),
            std::string::npos)
      << result.err;
  for (const auto& server : servers) {
    const bool failed = server->DevicePath() == refusing;
    const std::string row = SummaryRow(result.out, server->DevicePath());
    EXPECT_NE(row.find(failed ? "Scanner write error!" : "Upgradeoperation complete!"), std::string::npos)
        << result.out;
    // operator[] on a freshly read map; a missing port gives a null ending and fails the
    // comparison.
    EXPECT_EQ(RecordsByPort()[server->DevicePath()]["ending"], failed ? "write-error" : "completed");
  }
}

TEST_F(CliStationTest, CtrlCStopsEveryPortAndClosesIt) {
  // At the normal update's pace, so that the stop falls inside every transfer.
  for (char n : {'1', '2', '3'}) AddScanner(UnitNumbered(n), {}, 19200);
  CliProcess process(VELMO_CLI_PROGRAM, OnEveryPort({"upgrade", application}), dir);
  ASSERT_TRUE(process.Started());
  // Every port must have received at least two WriteBlock frames before the interrupt, so SIGINT
  // lands inside each transfer.
  for (const auto& server : servers) {
    ASSERT_TRUE(
        server->WaitFor([](const ScannerModel& model) { return FramesOf(model, Command::WriteBlock) >= 2; }, 60s));
  }
  process.Signal(SIGINT);
  const auto result = process.Wait(kRunTimeout);
  ASSERT_TRUE(result) << "velmo-cli did not end after Ctrl-C";
  // 130 is 128 plus SIGINT's number 2, whether velmo-cli exits with that code or dies of the
  // signal.
  EXPECT_EQ(result->status, 130) << result->err;
  EXPECT_NE(result->err.find("Stopped; every port is closed."), std::string::npos) << result->err;
  const std::map<std::string, json> records = RecordsByPort();
  for (const auto& server : servers) {
    EXPECT_NE(SummaryRow(result->out, server->DevicePath()).find("stopped"), std::string::npos) << result->out;
    EXPECT_EQ(records.at(server->DevicePath())["ending"], "stopped");
  }
  // Every port is free again at once.
  servers.resize(1);
  EXPECT_EQ(Run(OnEveryPort({"identify"})).status, 0);
}

TEST_F(CliStationTest, IdentifyReadsSeriesIdentityAndTextsAndWritesNothing) {
  ScannerIdentity series27;
  series27.series = 27;
  ScannerIdentity blank;
  blank.identity = {};
  blank.hostNumber = 0xFFFF;
  ScannerIdentity sound = UnitNumbered('7');
  sound.applicationVersion = "V4.01";
  sound.hostDate = "2023-06-30";
  const std::string soundPort = AddScanner(sound).DevicePath();
  const std::string oldPort = AddScanner(series27).DevicePath();
  const std::string blankPort = AddScanner(blank).DevicePath();

  const CliResult one = Run({"identify", "--port", soundPort});
  ASSERT_EQ(one.status, 0) << one.err;
  // Values not set on `sound`, such as the application date and the host version, come from the
  // simulator's own identity.
  for (const std::string line : {"Series code: 28, a <128> scanner\n", "Identity: 53544154494f4e37, host number 4207\n",
                                 "Application sector: version \"V4.01\", date \"2021-03-15\"\n",
                                 "Host sector: version \"V1.08\", date \"2023-06-30\"\n"}) {
    EXPECT_NE(one.out.find(line), std::string::npos) << line << one.out;
  }

  // Now every port at once, including the series 27 and blank units.
  const CliResult all = Run(OnEveryPort({"identify", "--quick"}));
  ASSERT_EQ(all.status, 0) << all.out << all.err;
  EXPECT_NE(all.out.find(oldPort + ": Series code: 27 (<127>), not a <128> scanner"), std::string::npos) << all.out;
  EXPECT_NE(all.out.find(oldPort + ": An upgrade would end with: This is not <128> serial RQ scanner!This is "
                                   "<127>version ZEF auto scanner.！"),
            std::string::npos)
      << all.out;
  EXPECT_NE(all.out.find(oldPort + ": Application sector: not read"), std::string::npos) << all.out;
  EXPECT_NE(all.out.find(blankPort + ": Identity: blank"), std::string::npos) << all.out;
  EXPECT_NE(all.out.find(blankPort + ": An upgrade would end with: Illegal operation made program damage."),
            std::string::npos)
      << all.out;
  EXPECT_NE(SummaryRow(all.out, soundPort).find("a <128> scanner"), std::string::npos) << all.out;
  EXPECT_NE(SummaryRow(all.out, blankPort).find("blank"), std::string::npos) << all.out;
  EXPECT_NE(SummaryRow(all.out, oldPort).find("series 27"), std::string::npos) << all.out;

  // identify writes no record file.
  EXPECT_FALSE(std::filesystem::exists(UserFolderOf(dir) / "UPGRADES.JSONL"));
  for (const auto& server : servers) {
    const std::vector<ReceivedFrame> frames = server->Received();
    // No frame that writes, neither WriteBlock nor Control, reached any simulator.
    EXPECT_TRUE(std::none_of(frames.begin(), frames.end(), [](const ReceivedFrame& frame) {
      return !frame.handshake && frame.bytes.size() > 2 &&
             (frame.bytes[2] == static_cast<std::uint8_t>(Command::WriteBlock) ||
              frame.bytes[2] == static_cast<std::uint8_t>(Command::Control));
    }));
    // Checked first because back() on an empty vector is undefined.
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().bytes, (std::vector<std::uint8_t>{0x00, 0x03, 0x06}));  // EndVerify
  }
}

}  // namespace
}  // namespace velmo::test
