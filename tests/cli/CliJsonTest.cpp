// velmo-cli --json against the simulated scanner: the events read back as a
// script reads them, for a whole run, for failures and for a stop; and the
// shell's completion offers the option.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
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
constexpr auto kRunTimeout = 60s;

// Every line of stdout must be one JSON object naming its event and port.
std::vector<json> EventsOf(const std::string& out, const std::string& port) {
  std::vector<json> events;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // Parsing with exceptions off turns malformed text into a discarded value, which is_object
    // rejects, so a stray line gives a readable failure instead of an exception.
    json event = json::parse(line, nullptr, false);
    EXPECT_TRUE(event.is_object()) << "not a JSON object: " << line;
    if (!event.is_object()) continue;
    // The non-const operator[] adds null for a missing key, so an absent "event" or "elapsed_s"
    // fails the check here.
    EXPECT_TRUE(event["event"].is_string()) << line;
    EXPECT_EQ(event["port"], port) << line;
    EXPECT_TRUE(event["elapsed_s"].is_number()) << line;
    events.push_back(std::move(event));
  }
  return events;
}

std::vector<std::string> NamesOf(const std::vector<json>& events) {
  std::vector<std::string> names;
  for (const json& event : events) names.push_back(event["event"]);
  return names;
}

class CliJsonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(samples::WriteAll(dir));
    application = (dir / samples::kApplicationFile).string();
  }

  // Each call replaces the server held by the fixture, which destroys the previous one, so a loop
  // over cases gets a fresh scanner each time. The 50 ms and 100 ms restarts keep whole runs
  // short.
  void StartScanner(const ScannerIdentity& identity = {}, const ScannerFaults& faults = {}) {
    ScannerOptions options;
    options.switchRestart = 50ms;
    options.eraseRestart = 100ms;
    options.identity = identity;
    options.faults = faults;
    server = std::make_unique<PtyScannerServer>(options);
    server->Start();
  }

  // Takes its port from the current server, so StartScanner must run first.
  std::vector<std::string> Operation(const std::string& command, const std::string& document) {
    return AtQuickestPacing({command, document, "--json", "--port", server->DevicePath()});
  }

  // Runs the program to completion in the temporary directory, failing after kRunTimeout.
  CliResult Run(const std::vector<std::string>& args) { return RunToEnd(VELMO_CLI_PROGRAM, args, dir, kRunTimeout); }

  TempDir temp;
  // Initialized from temp, which is declared above it and so is already constructed.
  const std::filesystem::path dir = temp.Path();
  std::string application;
  std::unique_ptr<PtyScannerServer> server;
};

TEST_F(CliJsonTest, UpgradeVerifyFromStartedToEnded) {
  StartScanner();
  std::vector<std::string> args = Operation("upgrade-verify", application);
  args.push_back("--quick");
  const CliResult result = Run(args);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::vector<json> events = EventsOf(result.out, server->DevicePath());
  const std::vector<std::string> names = NamesOf(events);
  ASSERT_FALSE(names.empty());

  // The story in its order: one start, the switch restart, the choice, the modules, the erase, one end.
  EXPECT_EQ(names.front(), "started");
  EXPECT_EQ(names.back(), "ended");
  EXPECT_EQ(std::count(names.begin(), names.end(), "started"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "ended"), 1);
  // Gives the index of the first event with that name, or names.size() when it is absent, so a
  // missing event makes the ordering checks below fail.
  const auto first = [&names](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
  EXPECT_LT(first("restart"), first("selection"));
  EXPECT_LT(first("selection"), first("module"));
  EXPECT_LT(first("module"), first("progress"));
  EXPECT_LT(first("progress"), first("erase"));
  // Erase must come before the last event, which is the single "ended".
  EXPECT_LT(first("erase"), static_cast<std::ptrdiff_t>(names.size()) - 1);

  EXPECT_EQ(events.front()["operation"], "upgrade-verify");
  EXPECT_EQ(events.front()["update_mode"], "quick");
  EXPECT_EQ(events.front()["document"], application);
  const json& ended = events.back();
  EXPECT_EQ(ended["ending"], "completed");
  EXPECT_EQ(ended["status"], 0);
  EXPECT_EQ(ended["message"], "Upgrade+Verifyoperation complete!");

  // Each module is written (the one erased first is started again after its restart) and then verified.
  EXPECT_EQ(std::count(names.begin(), names.end(), "module"), 7);
  std::vector<double> progressTimes;
  for (const json& event : events) {
    if (event["event"] != "progress") continue;
    progressTimes.push_back(event["elapsed_s"]);
    // A progress figure may carry no phase; when it does, the phase is write or verify.
    EXPECT_TRUE(event["phase"].is_null() || event["phase"] == "write" || event["phase"] == "verify") << event;
    EXPECT_LE(event["bytes"], event["length"]);
  }
  // At most ten figures in any second.
  for (std::size_t i = 0; i + 10 < progressTimes.size(); ++i) {
    EXPECT_GE(progressTimes[i + 10] - progressTimes[i], 1.0 - 1e-9) << "eleven figures within a second from " << i;
  }
}

TEST_F(CliJsonTest, EveryFailureEndsWithItsEndingAndStatus) {
  struct Case {
    std::string name;
    ScannerIdentity identity;
    ScannerFaults faults;
    std::string document;
    std::string ending;
    int status;
  };
  ScannerFaults refuseThirdBlock;
  // Makes the scanner refuse a WriteBlock command, keyed by 3, so the upgrade fails partway
  // through writing the first module.
  refuseThirdBlock.refuse.push_back({Command::WriteBlock, 3});
  ScannerIdentity blank;
  blank.identity = {};
  // The identity is left empty and the host number is set to 0xFFFF, which the CLI should refuse
  // during identification with status 5.
  blank.hostNumber = 0xFFFF;
  const Case cases[] = {
      {"refused block", {}, refuseThirdBlock, application, "write-error", 6},
      {"blank identity", blank, {}, application, "scanner-refused", 5},
      {"missing document", {}, {}, (dir / "NONE.BIN").string(), "document-refused", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartScanner(c.identity, c.faults);
    const CliResult result = Run(Operation("upgrade", c.document));
    EXPECT_EQ(result.status, c.status) << result.err;
    const std::vector<json> events = EventsOf(result.out, server->DevicePath());
    // Needs at least a started and an ended event, even when the document fails before the scanner
    // is touched.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front()["event"], "started");
    const json& ended = events.back();
    EXPECT_EQ(ended["event"], "ended");
    EXPECT_EQ(ended["ending"], c.ending);
    EXPECT_EQ(ended["status"], c.status);
    // The message the terminal gives on stderr, whole.
    EXPECT_FALSE(ended["message"].get<std::string>().empty());
    // The JSON message must appear as a substring of stderr, so the text a script reads matches
    // what a person sees.
    EXPECT_NE(result.err.find(ended["message"].get<std::string>()), std::string::npos) << result.err;
    if (c.ending == "write-error") {
      EXPECT_EQ(ended["failure"]["module"], 0);
      EXPECT_EQ(ended["failure"]["block_number"], 3);  // "block 3 of 64", as the message says
      // Expects 0x72300 + 512 = 0x72500: two 256-step blocks past 0x72300, matching block 3
      // counted from 1.
      EXPECT_EQ(ended["failure"]["scanner_address"], 0x72300 + 2 * 256);
    } else if (c.ending == "scanner-refused") {
      EXPECT_EQ(ended["failure"]["place"], "identification");
    } else {
      // Only write and scanner failures carry a failure object; a refused document has null there.
      EXPECT_TRUE(ended["failure"].is_null());
    }
  }
}

TEST_F(CliJsonTest, CtrlCEndsTheStreamAsStopped) {
  StartScanner();
  CliProcess process(VELMO_CLI_PROGRAM, Operation("upgrade", application), dir);
  ASSERT_TRUE(process.Started());
  // Waits until the scanner has logged at least five non-handshake frames whose third byte is the
  // WriteBlock code, so the interrupt arrives in the middle of writing rather than during setup.
  ASSERT_TRUE(server->WaitFor(
      [](const ScannerModel& model) {
        return std::count_if(model.Received().begin(), model.Received().end(), [](const ReceivedFrame& frame) {
                 return !frame.handshake && frame.bytes.size() > 2 &&
                        frame.bytes[2] == static_cast<std::uint8_t>(Command::WriteBlock);
               }) >= 5;
      },
      30s));
  // SIGINT is sent to the running process, as Ctrl-C would be; the expected status 130 is 128 plus
  // the signal number 2.
  process.Signal(SIGINT);
  const auto result = process.Wait(kRunTimeout);
  // Wait returns an empty result if the process outlives kRunTimeout.
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 130);
  const std::vector<json> events = EventsOf(result->out, server->DevicePath());
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back()["event"], "ended");
  EXPECT_EQ(events.back()["ending"], "stopped");
  EXPECT_EQ(events.back()["status"], 130);
  EXPECT_NE(result->err.find("Stopped; the port is closed."), std::string::npos) << result->err;
}

// Several ports write to one stream: every line whole, every port's events from started to ended.
TEST_F(CliJsonTest, AStationTellsEachPortApart) {
  ScannerFaults refuseThirdBlock;
  refuseThirdBlock.refuse.push_back({Command::WriteBlock, 3});
  std::vector<std::unique_ptr<PtyScannerServer>> servers;
  // Three scanners, with only the middle one refusing a block. Each is moved out of the fixture's
  // server member, so the next StartScanner call does not destroy it.
  for (const ScannerFaults& faults : {ScannerFaults{}, refuseThirdBlock, ScannerFaults{}}) {
    StartScanner({}, faults);
    servers.push_back(std::move(server));
  }
  std::vector<std::string> args = AtQuickestPacing({"upgrade", application, "--json"});
  // Adds one --port pair per scanner, so one run drives all three on a single stdout.
  for (const auto& scanner : servers) args.insert(args.end(), {"--port", scanner->DevicePath()});
  const CliResult result = Run(args);
  // The whole run's status is 12, which is neither 0 nor the failing port's own 6.
  EXPECT_EQ(result.status, 12) << result.err;

  std::map<std::string, std::vector<json>> byPort;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    const json event = json::parse(line, nullptr, false);
    // An assertion rather than an expectation: any line that is not an object, such as a summary
    // table, stops the test.
    ASSERT_TRUE(event.is_object()) << "not a JSON object: " << line;  // no summary table among the events
    byPort[event["port"]].push_back(event);
  }
  // Exactly one group per scanner, so no event names a port that was not given.
  ASSERT_EQ(byPort.size(), servers.size());
  for (std::size_t i = 0; i < servers.size(); ++i) {
    SCOPED_TRACE(servers[i]->DevicePath());
    const std::vector<json>& events = byPort[servers[i]->DevicePath()];
    const std::vector<std::string> names = NamesOf(events);
    EXPECT_EQ(names.front(), "started");
    EXPECT_EQ(names.back(), "ended");
    EXPECT_EQ(std::count(names.begin(), names.end(), "ended"), 1);
    // Only the middle scanner, which refuses a block, ends with the write-error status 6.
    EXPECT_EQ(events.back()["status"], i == 1 ? 6 : 0);
    std::vector<double> times;
    for (const json& event : events) {
      if (event["event"] == "progress") times.push_back(event["elapsed_s"]);
    }
    // The ten-per-second limit holds per port, not just over the merged stream.
    for (std::size_t k = 0; k + 10 < times.size(); ++k) EXPECT_GE(times[k + 10] - times[k], 1.0 - 1e-9);
  }
  // The refusal is still said on stderr, led by its port.
  EXPECT_NE(result.err.find(servers[1]->DevicePath() + ": Scanner write error!"), std::string::npos) << result.err;
}

TEST_F(CliJsonTest, IdentifyGivesTheIdentityAsTheRecordHoldsIt) {
  ScannerIdentity sound;
  sound.identity = {'U', 'N', 'I', 'T', '-', '0', '4', '2'};
  sound.hostNumber = 4242;
  ScannerIdentity series27;
  series27.series = 27;
  struct Case {
    ScannerIdentity identity;
    bool upgradable;
  };
  // One identity the CLI calls upgradable, and one with only series 27 set, which it reports as
  // not upgradable with a notice.
  for (const Case& c : {Case{sound, true}, Case{series27, false}}) {
    StartScanner(c.identity);
    const CliResult result = Run(AtQuickestPacing({"identify", "--json", "--port", server->DevicePath()}));
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<json> events = EventsOf(result.out, server->DevicePath());
    const std::vector<std::string> names = NamesOf(events);
    // Asserted, so the find below always lands on a real element.
    ASSERT_EQ(std::count(names.begin(), names.end(), "identity"), 1) << result.out;
    EXPECT_EQ(events.front()["operation"], "identify");
    const json& identified =
        events[static_cast<std::size_t>(std::find(names.begin(), names.end(), "identity") - names.begin())];
    EXPECT_EQ(identified["upgradable"], c.upgradable);
    EXPECT_EQ(identified["identity"]["series_code"], c.identity.series);
    if (c.upgradable) {
      EXPECT_TRUE(identified["notice"].is_null());
      // The eight identity bytes set above, written as lowercase hex with two digits per byte.
      EXPECT_EQ(identified["identity"]["identity_bytes"], "554e49542d303432");
      EXPECT_EQ(identified["identity"]["host_number"], 4242);
    } else {
      EXPECT_EQ(identified["notice"], "This is not <128> serial RQ scanner!This is <127>version ZEF auto scanner.！");
    }
    EXPECT_EQ(events.back()["event"], "ended");
    EXPECT_EQ(events.back()["ending"], "completed");
  }
}

TEST_F(CliJsonTest, BashCompletionOffersJson) {
  const std::filesystem::path framework = "/usr/share/bash-completion/bash_completion";
  // Skipped where the bash-completion framework or bash itself is absent.
  if (!std::filesystem::exists(framework) || !std::filesystem::exists("/bin/bash")) {
    GTEST_SKIP() << "no bash completion here";
  }
  // Completes the words after the program, as bash would on Tab.
  const std::string script =
      "source \"$1\" && source \"$2\" && shift 2 && COMP_WORDS=(\"$@\") && COMP_CWORD=$(($# - 1)) && "
      "COMP_LINE=\"$*\" && COMP_POINT=${#COMP_LINE} && _velmo_cli velmo-cli && echo \"${COMPREPLY[*]}\"";
  struct Case {
    std::vector<std::string> words;
    std::string expected;
  };
  const Case cases[] = {
      {{"upgrade-verify", "X.BIN", "--js"}, "--json"},
      {{"info", "X.BIN", "--j"}, "--json"},
      {{"ports", "--j"}, "--json"},
      {{"identify", "--j"}, "--json"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {
        "-c", script, "completion", framework.string(), VELMO_COMPLETION_SCRIPT, VELMO_CLI_PROGRAM};
    args.insert(args.end(), c.words.begin(), c.words.end());
    CliProcess bash("/bin/bash", args, dir);
    const auto result = bash.Wait(kRunTimeout);
    ASSERT_TRUE(result);
    // An exact match, so --json must be the only candidate offered.
    EXPECT_EQ(result->out, c.expected + "\n") << c.words[0] << ": " << result->err;
  }
}

}  // namespace
}  // namespace velmo::test
