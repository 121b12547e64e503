// velmo-cli.exe against the simulated scanner, which Wine shows as the COM
// port named by VELMO_SIM_PORT. Each suite has a simulator of its own, started
// with the fault it needs (tests/cli/CMakeLists.txt); the simulator keeps its
// memories in VELMO_SIM_MEMORY and logs the frames it receives to VELMO_SIM_LOG.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ConsoleProcess.h"
#include "MemoryFile.h"
#include "Protocol.h"
#include "SampleDocuments.h"
#include "ScannerInfoBlock.h"
#include "SimError.h"
#include "TempDir.h"
#include "UpgradeDocument.h"

namespace velmo::test {
namespace {

using namespace std::chrono_literals;
constexpr auto kRunTimeout = 90s;
constexpr auto kSimulatorDeadline = 20s;
constexpr auto kLookAgain = 50ms;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Files the simulator writes as it goes are looked at until they show what is
// awaited; true when they did before the deadline.
bool WaitUntil(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + kSimulatorDeadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(kLookAgain);
  }
  return true;
}

std::size_t FramesLogged(const std::string& log, std::string_view command) {
  std::ifstream in(log);
  std::size_t count = 0;
  for (std::string line; std::getline(in, line);) count += line.find(command) != std::string::npos;
  return count;
}

// What a memory file says the unit holds of the document: every module at its
// address, and the document's date and version in the sector of its kind.
// Empty when it holds all of it.
std::string MissingFromUnit(const TargetMemories& memories, UpgradeDocument& document) {
  const auto memoryOf = [&](std::uint8_t target) -> const SparseMemory& { return memories.at(target - 1u); };
  ScannerInfoBlock sectors;
  for (const auto& [sector, address] :
       {std::pair{Sector::Application, kApplicationSectorAddress}, std::pair{Sector::Host, kHostSectorAddress}}) {
    const std::vector<std::uint8_t> encoded = memoryOf(1).Read(address, kBlockSize);
    sectors.StoreSector(sector, std::span<const std::uint8_t, kBlockSize>(encoded.data(), kBlockSize));
  }
  for (std::size_t index = 0; index < document.Modules().size(); ++index) {
    const ModuleEntry& module = document.Modules()[index];
    // A sector module keeps the unit's own fields and is checked by its record below.
    if (ScannerInfoBlock::SectorOfModule(index, module.target)) continue;
    std::vector<std::uint8_t> data(module.length);
    if (!document.Seek(module.offset) || document.Read(data) != data.size()) return "the document cannot be read";
    if (memoryOf(module.target).Read(module.address, module.length) != data)
      return "module " + std::to_string(index) + " is not at its address";
  }
  const Sector own = document.Kind() == DocumentKind::Host ? Sector::Host : Sector::Application;
  const auto text = [](const std::array<char, 20>& field) {
    return std::string(field.data(), ::strnlen(field.data(), field.size()));
  };
  const std::string date = text(document.DateField()), version = text(document.VersionField());
  if (!date.starts_with(sectors.DateText(own)) || !version.starts_with(sectors.VersionText(own)) ||
      sectors.DateText(own).empty())
    return "the sector records " + sectors.DateText(own) + " " + sectors.VersionText(own) + ", not " + date + " " +
           version;
  return "";
}

class CliOnComPort : public ::testing::Test {
 protected:
  void SetUp() override {
    port = Environment("VELMO_SIM_PORT");
    ASSERT_FALSE(port.empty()) << "VELMO_SIM_PORT names no simulator's port";
    ASSERT_TRUE(samples::WriteAll(dir));
    application = (dir / samples::kApplicationFile).string();
    host = (dir / samples::kHostFile).string();
    // The runs' user folder, apart from the prefix's own: inherited by every velmo-cli.exe started.
    ASSERT_TRUE(::SetEnvironmentVariableW(L"APPDATA", userFolder.parent_path().wstring().c_str()));
  }

  // `args` with the quickest pacing.
  static std::vector<std::string> Paced(std::vector<std::string> args) {
    args.insert(args.end(), {"--frame-speed", "0", "--call-speed", "150"});
    return args;
  }
  // The command on the simulator's port with the quickest pacing.
  std::vector<std::string> Operation(const std::string& command, const std::string& document) const {
    return Paced({command, document, "--port", port});
  }

  ConsoleResult Run(const std::vector<std::string>& args) {
    ConsoleProcess process(VELMO_CLI_PROGRAM, args, dir);
    EXPECT_TRUE(process.Started());
    const auto result = process.Wait(kRunTimeout);
    EXPECT_TRUE(result) << "velmo-cli.exe did not end";
    return result.value_or(ConsoleResult{});
  }

  void ExpectFailure(const std::string& command, int status, const std::string& text) {
    const ConsoleResult result = Run(Operation(command, application));
    EXPECT_EQ(result.status, status) << result.out << result.err;
    EXPECT_NE(result.err.find(text), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("operation complete!"), std::string::npos) << result.out;
  }

  TempDir temp;
  const std::filesystem::path dir = temp.Path();
  const std::filesystem::path userFolder = dir / "AppData" / "Velmo";
  std::string port, application, host;
};

// Simulator: no faults.
using WholeUpgrade = CliOnComPort;

TEST_F(WholeUpgrade, BothSamplesEndUpInTheUnit) {
  const std::string memoryFile = Environment("VELMO_SIM_MEMORY");
  ASSERT_FALSE(memoryFile.empty());
  for (const std::string& path : {application, host}) {
    SCOPED_TRACE(path);
    const ConsoleResult result = Run(Operation("upgrade-verify", path));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.out.ends_with("Upgrade+Verifyoperation complete!\n")) << result.out;
    EXPECT_EQ(result.err, "");

    std::unique_ptr<UpgradeDocument> document;
    ASSERT_TRUE(UpgradeDocument::Open(path, document).Loaded());
    // The simulator saves its memories once the session has ended on its side.
    std::string missing = "no memory file";
    EXPECT_TRUE(WaitUntil([&] {
      try {
        missing = MissingFromUnit(MemoryFile::Load(memoryFile), *document);
      } catch (const SimError& error) {
        missing = error.what();
      }
      return missing.empty();
    })) << missing;
  }
}

// Each of these suites has a simulator with the fault its name says.
using RefusedBlock = CliOnComPort;
using RefusedReadBack = CliOnComPort;
using CorruptedReadBack = CliOnComPort;
using SilentScanner = CliOnComPort;
using HungUpLine = CliOnComPort;

TEST_F(RefusedBlock, EndsWithAWriteError) {
  ExpectFailure("upgrade", 6, "Scanner write error!\nModule MAIN PROGRAM, block 3 of 64");
}

TEST_F(RefusedReadBack, EndsWithAReadError) {
  ExpectFailure("upgrade-verify", 7, "Scanner read error!\nModule MAIN PROGRAM, block 2 of 64");
}

TEST_F(CorruptedReadBack, EndsWithTheFirstDifferingByte) {
  ExpectFailure("upgrade-verify", 8,
                "Scanner data (program) incorrect!\nModule MAIN PROGRAM, block 4 of 64, scanner address 0x00072600; "
                "the first differing byte is at 0x00072605.");
}

TEST_F(SilentScanner, EndsByTheWatchdog) { ExpectFailure("upgrade", 9, "COM interrupted!"); }

TEST_F(HungUpLine, EndsLikeASilentScanner) { ExpectFailure("upgrade", 9, "COM interrupted!"); }

// Simulator: no faults, every frame logged.
using ConsoleStop = CliOnComPort;

TEST_F(ConsoleStop, CtrlCMidTransferStopsCleanlyAndFreesThePort) {
  const std::string log = Environment("VELMO_SIM_LOG");
  ASSERT_FALSE(log.empty());
  // A second Ctrl-C within a second belongs to the same stop.
  for (int presses : {1, 2}) {
    SCOPED_TRACE(std::to_string(presses) + " Ctrl-C");
    const std::size_t before = FramesLogged(log, "WriteBlock");
    ConsoleProcess process(VELMO_CLI_PROGRAM, Operation("upgrade", application), dir);
    ASSERT_TRUE(process.Started());
    ASSERT_TRUE(WaitUntil([&] { return FramesLogged(log, "WriteBlock") >= before + 5; }));
    for (int press = 0; press < presses; ++press)
      ASSERT_TRUE(process.Interrupt()) << "the console refused Ctrl-C: " << ::GetLastError();
    const auto result = process.Wait(kRunTimeout);
    ASSERT_TRUE(result) << "velmo-cli.exe did not end after Ctrl-C";
    EXPECT_EQ(result->status, 130) << result->err;
    EXPECT_NE(result->err.find("Stopped; the port is closed."), std::string::npos) << result->err;
    EXPECT_EQ(result->out.find("operation complete!"), std::string::npos);
  }
  // The port serves the next session at once.
  const ConsoleResult again = Run(Operation("upgrade-verify", host));
  EXPECT_EQ(again.status, 0) << again.err;
}

// Simulators: two, one behind each port of VELMO_SIM_PORTS; no faults.
using Station = CliOnComPort;

TEST_F(Station, EveryPortCompletesAndIsIdentified) {
  std::vector<std::string> ports;
  std::istringstream named(Environment("VELMO_SIM_PORTS"));
  for (std::string each; std::getline(named, each, '+');) ports.push_back(each);
  ASSERT_EQ(ports.size(), 2u);
  const auto onEveryPort = [&](std::vector<std::string> args) {
    for (const std::string& each : ports) args.insert(args.end(), {"--port", each});
    return Paced(std::move(args));
  };

  const ConsoleResult upgrade = Run(onEveryPort({"upgrade", application}));
  EXPECT_EQ(upgrade.status, 0) << upgrade.out << upgrade.err;
  std::ifstream records(userFolder / "UPGRADES.JSONL");
  std::size_t completed = 0;
  for (std::string line; std::getline(records, line);)
    completed += line.find(R"("ending":"completed")") != std::string::npos;
  EXPECT_EQ(completed, ports.size());

  const ConsoleResult identify = Run(onEveryPort({"identify"}));
  EXPECT_EQ(identify.status, 0) << identify.out << identify.err;
  for (const std::string& each : ports) {
    // Plain output: every line of a port is led by its name.
    EXPECT_NE(upgrade.out.find(each + ": Upgrade  MAIN PROGRAM  100%"), std::string::npos) << upgrade.out;
    EXPECT_NE(identify.out.find(each + ": Series code: 28, a <128> scanner"), std::string::npos) << identify.out;
  }

  // A port without a scanner fails alone, with the status of a station with a failure.
  const ConsoleResult missing = Run(onEveryPort({"upgrade", application, "--port", "COM99"}));
  EXPECT_EQ(missing.status, 12) << missing.out << missing.err;
  EXPECT_NE(missing.err.find("COM99: "), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace velmo::test
