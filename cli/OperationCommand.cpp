#include "OperationCommand.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "CliTexts.h"
#include "DocumentLoader.h"
#include "JsonLineWriter.h"
#include "KnownPort.h"
#include "PortSession.h"
#include "Station.h"
#include "ExitStatus.h"
#include "ModuleList.h"
#include "Protocol.h"
#include "RQSerialPort.h"
#include "RecordsCommand.h"
#include "SerialPortList.h"
#include "SessionControl.h"
#include "SessionLoop.h"
#include "SelectionRecord.h"
#include "SessionMachine.h"
#include "SettingsFile.h"
#include "SettingsFolder.h"
#include "Sha256.h"
#include "StopSignal.h"
#include "Terminal.h"
#include "TerminalView.h"
#include "TraceLine.h"
#include "UnitRecordCollector.h"
#include "UpgradeDocument.h"
#include "Utf8Path.h"

namespace velmo::cli {
namespace {

struct ModuleChoice {
  std::optional<std::vector<std::uint8_t>> modules;
  std::string error;  // not empty: the --modules option cannot be honoured
};

// --modules is checked against the document before the scanner is disturbed.
// A document that does not load is left to the session, which reports it in
// its own words.
ModuleChoice ResolveModules(const CommandLine& line) {
  ModuleChoice choice;
  if (!line.modules) return choice;
  std::unique_ptr<UpgradeDocument> document;
  if (!UpgradeDocument::Open(line.document, document).Loaded()) return choice;
  if (!SessionControl::FreeSelection(OperationOf(line.command), document->Kind())) {
    choice.error = kModulesNotChoosable;
    return choice;
  }
  choice.modules = SelectModules(*line.modules, document->Modules().size(), choice.error);
  return choice;
}

TerminalOutput OutputFor(const CliStreams& streams, bool trace, bool json) {
  TerminalOutput output;
  output.out = json ? nullptr : streams.out;
  output.err = streams.err;
  // Trace lines on the same terminal would be written into the redrawn line.
  output.liveLine = !json && IsTerminal(streams.out) && !(trace && IsTerminal(streams.err));
  output.beep = IsTerminal(streams.err);
  output.columns = output.liveLine ? TerminalColumns(streams.out) : 80;
  return output;
}

void ComplainNotKept(std::FILE* err, const std::filesystem::path& file, const std::error_code& error) {
  std::fprintf(err, "velmo-cli: %s: %s; %s\n", Utf8FromPath(file).c_str(), error.message().c_str(),
               std::string(kSelectionNotKept).c_str());
}

// What the loader holds now is the choice the window offers for the same
// document, and the one the next run names. Not keeping it is said.
void RememberSelection(const DocumentLoader& loader, const std::filesystem::path& directory, std::FILE* err) {
  if (loader.RememberedPath().empty()) return;
  const std::filesystem::path file = directory / SelectionRecord::kFileName;
  std::error_code error;
  if (loader.Selection().empty()) {
    // Another document was named and did not load: the old choice is gone.
    if (!std::filesystem::remove(file, error) && error) ComplainNotKept(err, file, error);
    return;
  }
  // Tied to the contents: a rebuilt document of the same name is not offered this choice.
  const std::optional<std::string> digest = Sha256::HexOfFile(PathFromUtf8(loader.RememberedPath()));
  const SelectionRecord record{loader.RememberedPath(), digest.value_or(""), loader.Selection()};
  if (record.Rememberable() && !record.Save(directory, error)) ComplainNotKept(err, file, error);
}

}  // namespace

int RunOperation(const CommandLine& line, const CliStreams& streams) {
  SessionPlan plan;
  plan.identify = line.command == Command::Identify;
  ModuleChoice choice;
  if (!plan.identify) choice = ResolveModules(line);
  if (!choice.error.empty()) {
    std::fprintf(streams.err, "velmo-cli: %s\n", choice.error.c_str());
    return kExitUsage;
  }
  plan.modules = std::move(choice.modules);
  plan.request.documentPath = line.document;
  plan.request.operation = OperationOf(line.command);
  plan.request.baud = line.quick ? kQuickBaud : kNormalBaud;
  plan.trace = line.trace;
  plan.err = streams.err;
  JsonLineWriter jsonLines(streams.out);
  if (line.json) plan.json = &jsonLines;
  // CONFIG.INI, SELECTION.INI and UPGRADES.JSONL where the window keeps them too.
  const std::filesystem::path settingsFolder = SettingsFolder::Make(SettingsFolder::OfThisProcess());
  // Reading an identity changes nothing in the unit: no record of it is kept.
  if (!line.noRecord && !plan.identify) plan.recordFile = RecordFileOf(line, settingsFolder);

  std::vector<std::string> ports = line.ports;
  std::optional<PortInfo> defaultPort;
  if (ports.empty()) {
    defaultPort = FindDefaultPort(line.sysfsRoot, line.devRoot);
    if (!defaultPort) {
      std::fprintf(streams.err, "%s\n", std::string(kNoDefaultPort).c_str());
      return ExitStatusFor(Ending::PortUnavailable);
    }
    ports.push_back(defaultPort->devicePath);
    if (!line.json)
      std::fprintf(streams.out, "Port: %s (%s)\n", defaultPort->devicePath.c_str(), defaultPort->description.c_str());
  }

  // The pacing of the window, unless the options set it. The terminal never writes the file back.
  Settings settings = SettingsFile::LoadSettings(settingsFolder);
  if (line.callSpeed) settings.callSpeedFactor = *line.callSpeed;
  if (line.frameSpeed) settings.frameSpeedFactor = *line.frameSpeed;
  // A hand-edited or damaged file must not stall the exchange; the options are in range already.
  for (const SpeedCorrection& fix : SettingsFile::KeepInRange(settings)) {
    std::fprintf(streams.err, "%s\n", SpeedCorrected(fix).c_str());
  }
  plan.callSpeed = settings.callSpeedFactor;
  plan.frameSpeed = settings.frameSpeedFactor;
  if (auto record = SelectionRecord::Load(settingsFolder); record && !plan.identify && !line.modules) {
    if (record->IsFor(Sha256::HexOfFile(PathFromUtf8(line.document)).value_or(""))) plan.lastChoice = record->modules;
  }

  // What the loader holds after the run is remembered; the ports of a station share it.
  const auto remember = [&](const DocumentLoader& loader) {
    if (!plan.identify) RememberSelection(loader, settingsFolder, streams.err);
  };
  if (ports.size() > 1) {
    StationPorts station;
    for (const std::string& port : ports) station.push_back({port, KnownPort(port, line.sysfsRoot, line.devRoot)});
    return RunStation(plan, station, OutputFor(streams, line.trace, line.json), remember);
  }
  const std::optional<PortInfo> portInfo =
      defaultPort ? defaultPort : KnownPort(ports.front(), line.sysfsRoot, line.devRoot);
  PortSession session(plan, ports.front(), portInfo, OutputFor(streams, line.trace, line.json));
  // Before any other thread: they inherit the blocked signals.
  StopSignal stop([&session] { session.Stop(); });
  session.Run();
  remember(session.Loader());
  const Ending ending = session.SessionEnding();
  if (ending == Ending::Stopped) std::fprintf(streams.err, "%s\n", std::string(kStoppedByOperator).c_str());
  return ExitStatusFor(ending);
}

}  // namespace velmo::cli
