/*
 * Runs one velmo-cli command line. "--version" on its own is answered at once; any other line is
 * parsed, then either help or the chosen command runs. A usage error returns kExitUsage before any
 * command runs. An exception from a command becomes a message and kExitFailure, and every status
 * except a usage error passes through the output check.
 */
#include "Cli.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

#include "BuildVersion.h"
#include "CommandHelp.h"
#include "CommandLine.h"
#include "ExitStatus.h"
#include "InfoCommand.h"
#include "OperationCommand.h"
#include "PortsCommand.h"
#include "RecordsCommand.h"

namespace velmo::cli {
namespace {

int ShowHelp(const CommandLine& line, const CliStreams& streams) {
  Command topic = line.command;
  // "--help" after a command shows that command's usage; only "help TOPIC" looks a name up, and an
  // unknown topic is a usage error followed by the tool's general usage.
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

int RunCommand(const CommandLine& line, const CliStreams& streams) {
  if (line.help || line.command == Command::Help) return ShowHelp(line, streams);
  try {
    switch (line.command) {
      case Command::Info: return RunInfo(line, streams);
      case Command::Ports: return RunPorts(line, streams);
      case Command::Records: return RunRecords(line, streams);
      // Identify and every other remaining command go to RunOperation; Help has already been taken
      // by ShowHelp.
      case Command::Identify: return RunOperation(line, streams);
      default: return RunOperation(line, streams);
    }
  } catch (const std::exception& error) {
    std::fprintf(streams.err, "velmo-cli: %s\n", error.what());
    return kExitFailure;
  }
}

// Output that never reached its file (a full disk, a closed pipe) must not pass
// for a result. A status that already tells of a failure or a stop is kept.
int CheckOutput(int status, const CliStreams& streams) {
  // errno is cleared first so that the message names a failure of this fflush only, not one left
  // from an earlier call.
  errno = 0;
  const bool flushed = std::fflush(streams.out) == 0;
  if (flushed && !std::ferror(streams.out)) return status;
  const std::string reason = !flushed && errno != 0 ? std::string(": ") + std::strerror(errno) : std::string();
  std::fprintf(streams.err, "velmo-cli: the output could not be written%s\n", reason.c_str());
  return status == kExitCompleted ? kExitFailure : status;
}

}  // namespace

int RunCli(std::span<const std::string_view> args, const CliStreams& streams) {
  // --version counts only as the sole argument; with anything beside it, it reaches the parser and
  // is refused as an unknown command.
  if (args.size() == 1 && args[0] == "--version") {
    std::fputs(VersionText("velmo-cli").c_str(), streams.out);
    return CheckOutput(kExitCompleted, streams);
  }
  const ParsedCommandLine parsed = ParseCommandLine(args);
  if (!parsed.Ok()) {
    // A failed parse always has an args[0], because an empty line parses as Help without error; an
    // unknown command leaves the command at Help, so the hint is the general --help.
    std::fprintf(streams.err, "velmo-cli: %s\nTry \"velmo-cli %s--help\".\n", parsed.error.c_str(),
                 parsed.line.command == Command::Help ? "" : (std::string(args[0]) + " ").c_str());
    return kExitUsage;
  }
  return CheckOutput(RunCommand(parsed.line, streams), streams);
}

}  // namespace velmo::cli
