#include "OperationCommand.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "CliTexts.h"
#include "DocumentLoader.h"
#include "KnownPort.h"
#include "ExitStatus.h"
#include "ModuleList.h"
#include "Protocol.h"
#include "RQSerialPort.h"
#include "RecordWriter.h"
#include "SerialPortList.h"
#include "SessionControl.h"
#include "SessionLoop.h"
#include "SelectionRecord.h"
#include "SessionMachine.h"
#include "SettingsFile.h"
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

TerminalOutput OutputFor(const CliStreams& streams, bool trace) {
  TerminalOutput output;
  output.out = streams.out;
  output.err = streams.err;
  // Trace lines on the same terminal would be written into the redrawn line.
  output.liveLine = IsTerminal(streams.out) && !(trace && IsTerminal(streams.err));
  output.beep = IsTerminal(streams.err);
  output.columns = output.liveLine ? TerminalColumns(streams.out) : 80;
  return output;
}

void ComplainNotKept(std::FILE* err, const std::filesystem::path& file, const std::error_code& error) {
  std::fprintf(err, "velmo-cli: %s: %s; %s\n", Utf8FromPath(file).c_str(), error.message().c_str(),
               std::string(kSelectionNotKept).c_str());
}

// What the loader holds now is what the next run starts from, as in the window.
// Not keeping it is said, or the next run would quietly choose other modules.
void RememberSelection(const DocumentLoader& loader, const std::filesystem::path& directory, std::FILE* err) {
  if (loader.RememberedPath().empty()) return;
  const std::filesystem::path file = directory / SelectionRecord::kFileName;
  std::error_code error;
  if (loader.Selection().empty()) {
    // Another document was named and did not load: the old choice is gone.
    if (!std::filesystem::remove(file, error) && error) ComplainNotKept(err, file, error);
    return;
  }
  const SelectionRecord record{loader.RememberedPath(), loader.Selection()};
  if (record.Rememberable() && !record.Save(directory, error)) ComplainNotKept(err, file, error);
}

}  // namespace

int RunOperation(const CommandLine& line, const CliStreams& streams) {
  ModuleChoice choice = ResolveModules(line);
  if (!choice.error.empty()) {
    std::fprintf(streams.err, "velmo-cli: %s\n", choice.error.c_str());
    return kExitUsage;
  }

  StartRequest request;
  request.documentPath = line.document;
  request.operation = OperationOf(line.command);
  request.baud = line.quick ? kQuickBaud : kNormalBaud;
  request.portPath = line.port;
  std::optional<PortInfo> portInfo;
  if (request.portPath.empty()) {
    const std::optional<PortInfo> preferred = FindDefaultPort(line.sysfsRoot, line.devRoot);
    if (!preferred) {
      std::fprintf(streams.err, "%s\n", std::string(kNoDefaultPort).c_str());
      return ExitStatusFor(Ending::PortUnavailable);
    }
    request.portPath = preferred->devicePath;
    portInfo = preferred;
    std::fprintf(streams.out, "Port: %s (%s)\n", preferred->devicePath.c_str(), preferred->description.c_str());
  }

  // The pacing of the window: CONFIG.INI of the working directory, unless the
  // options set it. The terminal never writes the file back.
  const std::filesystem::path workingDirectory = std::filesystem::current_path();
  Settings settings = SettingsFile::LoadSettings(workingDirectory);
  if (line.callSpeed) settings.callSpeedFactor = *line.callSpeed;
  if (line.frameSpeed) settings.frameSpeedFactor = *line.frameSpeed;
  // A hand-edited or damaged file must not stall the exchange; the options are in range already.
  for (const SpeedCorrection& fix : SettingsFile::KeepInRange(settings)) {
    std::fprintf(streams.err, "%s\n", SpeedCorrected(fix).c_str());
  }
  SpeedFactors speeds;
  speeds.callSpeedFactor = settings.callSpeedFactor;
  speeds.frameSpeedFactor = settings.frameSpeedFactor;

  SessionLoop loop;
  // Before any other thread: they inherit the blocked signals.
  StopSignal stop([&loop] { loop.Interrupt(); });

  SessionMachine machine;
  DocumentLoader loader;
  if (auto record = SelectionRecord::Load(workingDirectory)) {
    loader.Restore(std::move(record->documentPath), std::move(record->modules));
  }
  TerminalView view(loop, request.operation, OutputFor(streams, line.trace),
                    [&machine] { return machine.ProtocolState(); });
  view.RequestModules(std::move(choice.modules));
  TraceSink trace;
  if (line.trace) {
    std::FILE* err = streams.err;
    trace = [err](TraceDirection direction, std::span<const std::uint8_t> bytes, int state) {
      std::fprintf(err, "%s\n", TraceLine(direction, bytes, state).c_str());
    };
  }
  RQSerialPort link(machine, speeds, loop.Sink(), std::move(trace));
  UnitRecordCollector collector(machine);
  RecordingView recordingView(
      view, collector,
      line.noRecord ? nullptr : AppendRecordsTo(line.recordFile, [err = streams.err](const std::string& text) {
        std::fprintf(err, "velmo-cli: %s\n", text.c_str());
      }));
  SessionControl control(recordingView, link, machine, loader, speeds);
  control.SetObserver([&collector](const Notification& notification) { collector.OnNotification(notification); });
  loop.Attach(control);

  if (!portInfo) portInfo = KnownPort(request.portPath, line.sysfsRoot, line.devRoot);
  collector.Begin({"velmo-cli", request.documentPath, request.portPath, portInfo ? portInfo->description : "",
                   portInfo ? portInfo->serialNumber : "", request.operation, request.baud});
  control.OnStart(request);
  loop.RunUntil([&] { return view.SessionEnding().has_value() || stop.Raised(); },
                SessionLoop::Clock::time_point::max());
  if (!view.SessionEnding()) control.OnStop();  // Ctrl-C: the only other way out of the loop
  // The monitor is halted and the port closed before anything else is said.
  control.Shutdown();
  view.Finish();
  RememberSelection(loader, workingDirectory, streams.err);
  const Ending ending = view.SessionEnding().value_or(Ending::Stopped);
  if (ending == Ending::Stopped) std::fprintf(streams.err, "%s\n", std::string(kStoppedByOperator).c_str());
  return ExitStatusFor(ending);
}

}  // namespace velmo::cli
