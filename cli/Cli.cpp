#include "Cli.h"

#include <exception>
#include <string>

#include "BuildVersion.h"
#include "CommandLine.h"
#include "ExitStatus.h"
#include "InfoCommand.h"
#include "OperationCommand.h"
#include "PortsCommand.h"

namespace velmo::cli {
namespace {

int ShowHelp(const CommandLine& line, const CliStreams& streams) {
  Command topic = line.command;
  if (line.command == Command::Help && !line.helpTopic.empty()) {
    const auto named = CommandNamed(line.helpTopic);
    if (!named) {
      std::fprintf(streams.err, "velmo-cli: no command \"%s\"\n\n%s", line.helpTopic.c_str(),
                   UsageText(Command::Help).c_str());
      return kExitUsage;
    }
    topic = *named;
  }
  std::fputs(UsageText(topic).c_str(), streams.out);
  return kExitCompleted;
}

}  // namespace

int RunCli(std::span<const std::string_view> args, const CliStreams& streams) {
  if (args.size() == 1 && args[0] == "--version") {
    std::fputs(VersionText("velmo-cli").c_str(), streams.out);
    return kExitCompleted;
  }
  const ParsedCommandLine parsed = ParseCommandLine(args);
  if (!parsed.Ok()) {
    std::fprintf(streams.err, "velmo-cli: %s\nTry \"velmo-cli %s--help\".\n", parsed.error.c_str(),
                 parsed.line.command == Command::Help ? "" : (std::string(args[0]) + " ").c_str());
    return kExitUsage;
  }
  const CommandLine& line = parsed.line;
  if (line.help || line.command == Command::Help) return ShowHelp(line, streams);
  try {
    switch (line.command) {
      case Command::Info: return RunInfo(line, streams);
      case Command::Ports: return RunPorts(line, streams);
      default: return RunOperation(line, streams);
    }
  } catch (const std::exception& error) {
    std::fprintf(streams.err, "velmo-cli: %s\n", error.what());
    return kExitFailure;
  }
}

}  // namespace velmo::cli
