// velmo-cli against the simulated scanner on a pseudo-terminal: every way a
// command ends, with its exit status and its text.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "DocumentBuilder.h"
#include "PatternBytes.h"
#include "PtyScannerServer.h"
#include "SampleDocuments.h"
#include "TempDir.h"

namespace velmo::test {
namespace {

using namespace std::chrono_literals;
// The upper bound for one velmo-cli run; it is also used for the waits on processes started in the
// background.
constexpr auto kRunTimeout = 60s;

// Counts received command frames of one kind. Handshake frames are skipped, and the command byte
// is at index 2, so frames of two bytes or fewer never count.
std::size_t FramesOf(const ScannerModel& model, Command command) {
  return static_cast<std::size_t>(
      std::count_if(model.Received().begin(), model.Received().end(), [command](const ReceivedFrame& frame) {
        return !frame.handshake && frame.bytes.size() > 2 && frame.bytes[2] == static_cast<std::uint8_t>(command);
      }));
}

// Each test gets a fresh temporary directory that holds the sample documents, and velmo-cli is run
// in it, so the CONFIG.INI and SELECTION.INI it sees are the test's own.
class CliEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(samples::WriteAll(dir));
    application = (dir / samples::kApplicationFile).string();
    host = (dir / samples::kHostFile).string();
  }
  // The server is stopped here, before the fixture's members are destroyed.
  void TearDown() override { server.reset(); }

  // A scanner that restarts quickly, so that the tests spend their time on the transfer.
  void StartScanner(const std::function<void(ScannerOptions&)>& configure = {}) {
    ScannerOptions options;
    options.switchRestart = 50ms;
    options.eraseRestart = 100ms;
    if (configure) configure(options);
    // Any earlier server is destroyed, and so stopped, by this assignment; Start then opens a
    // fresh pseudo-terminal with a new device path.
    server = std::make_unique<PtyScannerServer>(options);
    server->Start();
  }

  // The command with the simulator's port and the quickest pacing.
  std::vector<std::string> Operation(const std::string& command, const std::string& document,
                                     std::vector<std::string> more = {}) {
    // The port is the current server's device path, so Operation must be called after
    // StartScanner.
    std::vector<std::string> args = AtQuickestPacing({command, document, "--port", server->DevicePath()});
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  CliResult Run(const std::vector<std::string>& args) { return RunToEnd(VELMO_CLI_PROGRAM, args, dir, kRunTimeout); }

  // temp must be declared before dir, because dir is initialised from it and members are
  // initialised in declaration order.
  TempDir temp;
  const std::filesystem::path dir = temp.Path();
  std::string application, host;
  std::unique_ptr<PtyScannerServer> server;
};

TEST_F(CliEndToEndTest, UpgradeVerifyWritesEveryModule) {
  StartScanner();
  const CliResult result = Run(Operation("upgrade-verify", application, {"--quick"}));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.out.ends_with("Upgrade+Verifyoperation complete!\n")) << result.out;
  EXPECT_EQ(result.err, "");
  // The application sample has 3 modules, so a run without --modules names all of them.
  EXPECT_NE(result.out.find("Modules: 0, 1, 2 (all 3)"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Verify  BODY SYSTEMS  0"), std::string::npos) << result.out;

  const DocumentBuilder document = samples::ApplicationDocument();
  const std::vector<std::uint8_t>& main = document.Modules()[0].data;
  // The memory of target 1 must hold module 0 exactly, starting at 0x00072300.
  EXPECT_EQ(server->ReadMemory(1, 0x00072300, main.size()), main);
}

TEST_F(CliEndToEndTest, TraceShowsEveryFrameWithTheState) {
  StartScanner();
  const CliResult result = Run(Operation("upgrade", host, {"--modules", "1", "--trace"}));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("state 0   sent     (7) 5A 41 44 55 44 55 44"), std::string::npos)  // the handshake word
      << result.err.substr(0, 400);
  EXPECT_NE(result.err.find("received (2) 4F 4B"), std::string::npos) << result.err.substr(0, 400);  // "OK"
}

struct FailureCase {
  std::string name;
  std::function<void(ScannerOptions&)> fault;
  std::string command;
  int status;
  std::string text;  // on stderr
};

// Each case starts its own scanner with one fault and checks the exit status and the stderr text.
// The messages place blocks 0x100 apart from 0x00072300 for block 1; for example, block 3 lies at
// 0x00072300 + 2 × 0x100 = 0x00072500.
TEST_F(CliEndToEndTest, EveryFailureHasItsExitStatus) {
  const FailureCase cases[] = {
      {"scanner refused", [](ScannerOptions& o) { o.identity.series = 25; }, "upgrade", 5,
       "This is not <128> serial RQ scanner!This is <125>version ZEF auto scanner.！"},
      {"write refused",
       [](ScannerOptions& o) {
         o.faults.refuse.push_back({Command::WriteBlock, 3});
       },
       "upgrade", 6, "Scanner write error!\nModule MAIN PROGRAM, block 3 of 64, scanner address 0x00072500.\n"},
      {"read refused",
       [](ScannerOptions& o) {
         o.faults.refuse.push_back({Command::ReadBlock, 4});
       },
       "upgrade-verify", 7, "Scanner read error!\nModule MAIN PROGRAM, block 2 of 64, scanner address 0x00072400.\n"},
      {"data incorrect",
       [](ScannerOptions& o) {
         // The expected first differing byte, 0x00072605, is at offset 5 in block 4, which starts
         // at 0x00072600.
         o.faults.corruptRead.push_back({6, 5, 0x10});
       },
       "upgrade-verify", 8,
       "Scanner data (program) incorrect!\nModule MAIN PROGRAM, block 4 of 64, scanner address 0x00072600; the first "
       "differing byte is at 0x00072605.\n"},
      {"scanner silent", [](ScannerOptions& o) { o.faults.silentAfterFrames = 12; }, "upgrade", 9, "COM interrupted!"},
      {"line hung up", [](ScannerOptions& o) { o.faults.hangUpAfterFrames = 12; }, "upgrade", 9, "COM interrupted!"},
  };
  // A silent scanner and a hung-up line both end with status 9 and the same text.
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartScanner(c.fault);
    const CliResult result = Run(Operation(c.command, application));
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    EXPECT_NE(result.err.find(c.text), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("operation complete!"), std::string::npos);
    // Each case's server is ended before the next case starts another.
    server.reset();
  }
}

TEST_F(CliEndToEndTest, RefusalsBeforeTheScannerIsTouched) {
  StartScanner();
  // A file that is not an upgrade document. Its error text is not fixed, so its cases expect only
  // that something appears on stderr.
  std::ofstream(dir / "DAMAGED.BIN") << "not an upgrade document";
  // A sysfs root with no devices in it, so no default USB serial port can be found.
  const std::filesystem::path noPorts = dir / "empty-sysfs";
  std::filesystem::create_directories(noPorts);
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int status;
    std::string text;
  };
  const Case cases[] = {
      {"missing document", Operation("upgrade", (dir / "NONE.BIN").string()), 3, "Unable to open the document:"},
      {"damaged document", Operation("upgrade", (dir / "DAMAGED.BIN").string()), 3, ""},
      {"no such port",
       {"upgrade", application, "--port", (dir / "ttyNONE").string()},
       4,
       "This COM is unavailable, change another COM!"},
      {"no default port",
       {"upgrade", application, "--sysfs-root", noPorts.string(), "--dev-root", dir.string()},
       4,
       "No serial port given and no free USB serial port found"},
      {"modules of an application upgrade", Operation("upgrade-verify", application, {"--modules", "1"}), 2,
       "--modules: the modules can be chosen only for verify or a host document"},
      {"module the document lacks", Operation("verify", application, {"--modules", "0,7"}), 2,
       "the document has no module 7"},
      {"info of a damaged document", {"info", (dir / "DAMAGED.BIN").string()}, 3, ""},
      {"call speed beyond its slider", Operation("upgrade", host, {"--call-speed", "2147483647"}), 2,
       "--call-speed: 2147483647 is outside the range 150 to 300"},
      {"frame speed beyond its slider", Operation("upgrade", host, {"--frame-speed=-1"}), 2,
       "--frame-speed: -1 is outside the range 0 to 200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliResult result = Run(c.args);
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    EXPECT_NE(result.err.find(c.text), std::string::npos) << result.err;
    // The cases with an empty expected text depend on this check, since searching for an empty
    // string always succeeds.
    EXPECT_FALSE(result.err.empty());
  }
  // One scanner serves every case, so a frame from any of them fails this.
  EXPECT_TRUE(server->Received().empty()) << "a refused command disturbed the scanner";
}

TEST_F(CliEndToEndTest, SettingsBeyondTheSlidersAreCorrectedOnceAndDoNotStall) {
  // A call pause of 24.8 days sat without a handshake; a line of nines overflows.
  std::ofstream(dir / "CONFIG.INI") << "Call speed factor:2147483647\r\nFrame speed factor:-" << std::string(30, '9')
                                    << "\r\n";
  StartScanner();
  const CliResult result = Run({"upgrade", host, "--port", server->DevicePath(), "--modules", "1"});
  EXPECT_EQ(result.status, 0) << result.err;
  // 2147483647 is above 300 and becomes 300. The thirty nines overflow and are read as
  // -2147483648, which is below 0, so 0 is used.
  const std::string call = "CONFIG.INI: the call speed factor 2147483647 is outside the range 150 to 300; 300 is used";
  const std::string frame = "CONFIG.INI: the frame speed factor -2147483648 is outside the range 0 to 200; 0 is used";
  // Exactly these two lines: each correction is reported once, and nothing else goes to stderr.
  EXPECT_EQ(result.err, call + "\n" + frame + "\n");
}

TEST_F(CliEndToEndTest, ModulesChosenWhereTheWindowLetsTheOperatorChoose) {
  StartScanner();
  CliResult result = Run(Operation("upgrade", host, {"--modules", "0"}));
  ASSERT_EQ(result.status, 0) << result.err;
  // The host sample has 4 modules, and only module 0 is written.
  EXPECT_NE(result.out.find("Modules: 0 (1 of 4)"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("HOST FONTS"), std::string::npos) << result.out;

  // Verify after an upgrade, on a scanner that kept what was written.
  result = Run(Operation("upgrade", application));
  ASSERT_EQ(result.status, 0) << result.err;
  // The written memories are moved to a new scanner, so verify reads what the upgrade wrote rather
  // than an erased memory.
  const TargetMemories written = server->MemorySnapshot();
  StartScanner();
  server->LoadMemory(written);
  // Only module 2 is verified, so the main program's name must not appear.
  result = Run(Operation("verify", application, {"--modules", "2"}));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Modules: 2 (1 of 3)"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Verify  BODY SYSTEMS"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("MAIN PROGRAM"), std::string::npos) << result.out;
  EXPECT_TRUE(result.out.ends_with("Verifyoperation complete!\n"));
}

// A command line shows a remembered choice to nobody: without --modules every
// module is written, and the choice made last time for these very contents is
// only named.
TEST_F(CliEndToEndTest, PreviousChoiceIsNamedForTheSameDocumentOnly) {
  StartScanner();
  ASSERT_EQ(Run(Operation("upgrade", host, {"--modules", "1,3"})).status, 0);
  CliResult result = Run(Operation("upgrade", host));
  EXPECT_EQ(result.status, 0) << result.err;
  // Without --modules all 4 modules are written; the last choice, 1,3, is only named, together
  // with the option that would repeat it.
  EXPECT_NE(result.out.find("Modules: 0, 1, 2, 3 (all 4); the last choice for this document was 1, 3: --modules 1,3\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("Upgrade  HOST PROGRAM"), std::string::npos) << result.out;  // not chosen last time

  // A document rebuilt under the same name is another document.
  ASSERT_EQ(Run(Operation("upgrade", host, {"--modules", "1,3"})).status, 0);
  // The same path with version H2.41 counts as another document, so no last choice is named.
  ASSERT_TRUE(samples::HostDocument().SetVersion("H2.41").WriteTo(host));
  result = Run(Operation("upgrade", host));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Modules: 0, 1, 2, 3 (all 4)\n"), std::string::npos) << result.out;

  // ...and naming another document forgets it, as in the window.
  ASSERT_EQ(Run(Operation("upgrade", host, {"--modules", "1,3"})).status, 0);
  // Upgrading the application in between replaces the remembered choice.
  ASSERT_EQ(Run(Operation("upgrade", application)).status, 0);
  result = Run(Operation("upgrade", host));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Modules: 0, 1, 2, 3 (all 4)\n"), std::string::npos) << result.out;

  // A choice kept by an earlier version names no contents: it belongs to no document.
  std::ofstream(dir / "SELECTION.INI") << "path=" << host << "\nmodules=1,3\n";
  // This record names a path and modules but nothing about the contents, so it applies to no
  // document.
  result = Run(Operation("upgrade", host));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Modules: 0, 1, 2, 3 (all 4)\n"), std::string::npos) << result.out;
}

// A closed terminal stops like Ctrl-C, and wrappers such as timeout deliver
// one request twice: the second must not cut the orderly stop short.
TEST_F(CliEndToEndTest, StopRequestInTheMiddleOfATransferStopsCleanly) {
  struct Case {
    std::string name;
    std::vector<int> signals;
  };
  // The back-to-back cases send the second signal only after the first has been taken.
  const Case cases[] = {
      {"Ctrl-C", {SIGINT}},
      {"termination", {SIGTERM}},
      {"hang-up", {SIGHUP}},
      {"termination twice back to back", {SIGTERM, SIGTERM}},
      {"Ctrl-C and hang-up back to back", {SIGINT, SIGHUP}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new scanner, since the stopped run leaves the old one in the middle of a
    // transfer.
    StartScanner();
    CliProcess process(VELMO_CLI_PROGRAM, Operation("upgrade", application), dir);
    ASSERT_TRUE(process.Started());
    // The signal goes out only after five WriteBlock frames, so the stop lands in the middle of
    // the transfer.
    ASSERT_TRUE(
        server->WaitFor([](const ScannerModel& model) { return FramesOf(model, Command::WriteBlock) >= 5; }, 30s));
    for (int signal : c.signals) {
      process.Signal(signal);
      // Taken one by one: two that are pending at once are only one to the process.
      EXPECT_TRUE(process.SignalTaken(signal, 10s));
    }
    const auto result = process.Wait(kRunTimeout);
    ASSERT_TRUE(result) << "velmo-cli did not end after the stop request";
    // Each of the three signals ends the run with 130, the status that --help lists for Ctrl-C.
    EXPECT_EQ(result->status, 130) << result->err;
    EXPECT_NE(result->err.find("Stopped; the port is closed."), std::string::npos) << result->err;
    EXPECT_EQ(result->out.find("operation complete!"), std::string::npos);
  }

  // The port is free again at once: a new session can open it.
  const CliResult again = Run(Operation("verify", host, {"--modules", "1"}));
  // Status 4 is the port's failure, so any other status shows that the port could be opened again.
  EXPECT_NE(again.status, 4) << again.err;
}

// Modules without data are listed, sent as one block of filling and count as done.
TEST_F(CliEndToEndTest, ModulesWithoutData) {
  DocumentBuilder builder;
  builder.SetKind(DocumentKind::Application).SetDate("2025.01.31").SetVersion("V3.40");
  builder.Add({255, "MAIN PROGRAM", PatternBytes(600, 255)});
  // Modules with empty data, numbered 16 and 1025, sit between the modules that have data.
  builder.Add({16, "EMPTY SLOT", {}});
  builder.Add({17, "ENGINE SYSTEMS", PatternBytes(700, 17)});
  builder.Add({1025, "EMPTY BANK", {}});
  const std::string document = (dir / "EMPTY.BIN").string();
  ASSERT_TRUE(builder.WriteTo(document));

  CliResult result = Run({"info", document});
  EXPECT_EQ(result.status, 0) << result.err;
  // The module count includes the empty modules.
  for (const char* part : {"Modules:   4", "EMPTY SLOT", "EMPTY BANK"}) {
    EXPECT_NE(result.out.find(part), std::string::npos) << part << "\n" << result.out;
  }

  StartScanner();
  result = Run(Operation("upgrade-verify", document));
  EXPECT_EQ(result.status, 0) << result.err;
  // Empty modules reach 100% in both the upgrade and the verify pass.
  for (const char* part : {"Upgrade  EMPTY SLOT  100%", "Verify  EMPTY BANK  100%", "operation complete!"}) {
    EXPECT_NE(result.out.find(part), std::string::npos) << part << "\n" << result.out;
  }
}

// The simulator (here this test) serves the line and has the device open too:
// the message names the velmo-cli that holds the port instead.
TEST_F(CliEndToEndTest, BusyPortNamesTheProgramThatHoldsIt) {
  StartScanner();
  CliProcess first(VELMO_CLI_PROGRAM, Operation("upgrade", application), dir);
  ASSERT_TRUE(first.Started());
  // The test waits until the first run is writing, so that it holds the port when the second run
  // starts.
  ASSERT_TRUE(
      server->WaitFor([](const ScannerModel& model) { return FramesOf(model, Command::WriteBlock) >= 1; }, 30s));
  const std::filesystem::path second = dir / "second";
  std::filesystem::create_directories(second);
  // The second run has its own working directory, apart from the first run's files.
  CliProcess process(VELMO_CLI_PROGRAM, Operation("verify", application), second);
  const auto result = process.Wait(kRunTimeout);
  ASSERT_TRUE(result);
  // Status 4 is the port's failure. The test's server also has the device open, yet only velmo-cli
  // must be named.
  EXPECT_EQ(result->status, 4) << result->err;
  EXPECT_NE(result->err.find("The port is in use by another program: held by velmo-cli (process "), std::string::npos)
      << result->err;
  const std::size_t named = result->err.find("(process ");
  // A second "(process " would mean that a second holder was named.
  EXPECT_EQ(result->err.find("(process ", named + 1), std::string::npos) << "only one velmo-cli holds it";
}

// SELECTION.INI that cannot be written is said on stderr; one that is a pipe
// neither blocks the start nor counts as a record.
TEST_F(CliEndToEndTest, ModuleChoiceThatCannotBeKept) {
  StartScanner();
  const std::filesystem::path record = dir / "SELECTION.INI";
  // A directory at the record's path cannot be written as a file, so keeping the choice fails.
  std::filesystem::create_directory(record);
  CliResult result = Run(Operation("upgrade", host, {"--modules", "0"}));
  // Failing to keep the choice is only a warning: the upgrade still ends with status 0.
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("velmo-cli: " + record.string() + ": "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("the module choice is not remembered; the next run may use an older one"),
            std::string::npos)
      << result.err;

  std::filesystem::remove(record);
  // Opening a FIFO for reading normally waits for a writer, so this checks that the start does not
  // block on it.
  ASSERT_EQ(::mkfifo(record.c_str(), 0600), 0);
  result = Run(Operation("upgrade", host));
  EXPECT_EQ(result.status, 0) << result.err;
  // The pipe is not read as a record, so all 4 modules are written and no last choice is named.
  EXPECT_NE(result.out.find("Modules: 0, 1, 2, 3 (all 4)"), std::string::npos) << result.out;
  EXPECT_TRUE(std::filesystem::is_regular_file(record)) << "the choice replaces the pipe";
}

TEST_F(CliEndToEndTest, InfoAndHelp) {
  // info and help need no scanner, so this test starts none.
  CliResult result = Run({"info", host});
  EXPECT_EQ(result.status, 0) << result.err;
  for (const char* part : {"Kind:      host (0x58)", "Series:    <128>", "Version:   H2.40", "HOST FONTS"}) {
    EXPECT_NE(result.out.find(part), std::string::npos) << part << "\n" << result.out;
  }
  result = Run({"--help"});
  EXPECT_EQ(result.status, 0);
  // These are rows of the exit-status table in --help; the text after statuses 6 to 9 is not
  // checked.
  for (const char* row : {"  3    the document", "  4    the port", "  5    the scanner", "  6    ", "  7    ",
                          "  8    ", "  9    ", "  130  stopped by Ctrl-C"}) {
    EXPECT_NE(result.out.find(row), std::string::npos) << row;
  }
  result = Run({"verify", "--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("--modules LIST"), std::string::npos);
  // A command without its document is a usage error, status 2.
  result = Run({"upgrade"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("needs a DOCUMENT"), std::string::npos);
}

}  // namespace
}  // namespace velmo::test
