#include "CommandLine.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "ExitStatus.h"
#include "SpeedFactors.h"

namespace velmo::cli {
namespace {

struct CommandName {
  std::string_view name;
  Command command;
};
constexpr std::array<CommandName, 8> kCommands = {{
    {"upgrade", Command::Upgrade},
    {"verify", Command::Verify},
    {"upgrade-verify", Command::UpgradeVerify},
    {"identify", Command::Identify},
    {"info", Command::Info},
    {"ports", Command::Ports},
    {"records", Command::Records},
    {"help", Command::Help},
}};

enum class Opt {
  Help,
  Port,
  Quick,
  Modules,
  CallSpeed,
  FrameSpeed,
  Trace,
  SysfsRoot,
  DevRoot,
  Record,
  NoRecord,
  Identity,
  Failed,
  Json
};

struct OptionRule {
  std::string_view name;
  Opt option;
  bool takesValue;
  bool forOperations;
  bool forPorts;
  bool forRecords;
  bool forIdentify;
};
constexpr std::array<OptionRule, 14> kOptions = {{
    {"--help", Opt::Help, false, true, true, true, true},
    {"--port", Opt::Port, true, true, false, true, true},
    {"--quick", Opt::Quick, false, true, false, false, true},
    {"--modules", Opt::Modules, true, true, false, false, false},
    {"--call-speed", Opt::CallSpeed, true, true, false, false, true},
    {"--frame-speed", Opt::FrameSpeed, true, true, false, false, true},
    {"--trace", Opt::Trace, false, true, false, false, true},
    {"--sysfs-root", Opt::SysfsRoot, true, true, true, false, true},
    {"--dev-root", Opt::DevRoot, true, true, true, false, true},
    {"--record", Opt::Record, true, true, false, false, false},
    {"--no-record", Opt::NoRecord, false, true, false, false, false},
    {"--identity", Opt::Identity, true, false, false, true, false},
    {"--failed", Opt::Failed, false, false, false, true, false},
    {"--json", Opt::Json, false, true, true, true, true},
}};

// A number of milliseconds within [min, max]; otherwise the refusal, naming the range.
std::optional<int> Milliseconds(std::string_view option, std::string_view text, int min, int max, std::string& error) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size() || (ec != std::errc{} && ec != std::errc::result_out_of_range)) {
    error = std::string(option) + ": \"" + std::string(text) + "\" is not a number of milliseconds";
    return std::nullopt;
  }
  if (ec == std::errc::result_out_of_range || value < min || value > max) {
    error = std::string(option) + ": " + std::string(text) + " is outside the range " + std::to_string(min) + " to " +
            std::to_string(max);
    return std::nullopt;
  }
  return value;
}

std::string_view NameOf(Command command) {
  for (const CommandName& c : kCommands) {
    if (c.command == command) return c.name;
  }
  return {};
}

bool Allowed(const OptionRule& rule, Command command) {
  if (rule.option == Opt::Help) return true;
  if (IsOperation(command)) return rule.forOperations;
  if (command == Command::Ports) return rule.forPorts;
  if (command == Command::Records) return rule.forRecords;
  if (command == Command::Identify) return rule.forIdentify;
  // A document's table has no options beyond the form of its output.
  if (command == Command::Info) return rule.option == Opt::Json;
  return false;
}

// The one folder rule, as the window follows it too.
constexpr std::string_view kFilesRule =
    "CONFIG.INI (the pacing), SELECTION.INI (the last module choice) and UPGRADES.JSONL (the\n"
    "records) are kept in the working directory when it holds any of them, else in the user's\n"
    "folder: $XDG_CONFIG_HOME/velmo or ~/.config/velmo, %APPDATA%\\Velmo on Windows.\n";

constexpr std::string_view kOperationUsage =
    " DOCUMENT [--port PATH]... [--quick] [--modules LIST]\n"
    "        [--call-speed MS] [--frame-speed MS] [--trace] [--record FILE | --no-record]\n"
    "        [--json]\n";

constexpr std::string_view kPortOption =
    "  --port PATH        the serial port (default: the first USB serial port that is free);\n"
    "                     name several to serve that many scanners at once, one session each\n";

constexpr std::string_view kOperationOptions =
    "  --quick            quick update at 115200 bit/s (default: normal update at 19200 bit/s)\n"
    "  --modules LIST     module indices such as 0,2,5 or ranges such as 1-3, or all;\n"
    "                     only for verify or a host document, where the modules may be chosen\n"
    "                     (default: the modules chosen last time for the same document,\n"
    "                     kept in SELECTION.INI, else every module)\n"
    "  --call-speed MS    call speed factor, 150 to 300 (default: CONFIG.INI, else 180)\n"
    "  --frame-speed MS   frame speed factor, 0 to 200 (default: CONFIG.INI, else 20)\n"
    "  --trace            every frame sent and reply received, in hexadecimal, on stderr\n"
    "  --record FILE      add the record of the unit to FILE (default: UPGRADES.JSONL;\n"
    "                     \"velmo-cli records\" shows them)\n"
    "  --no-record        keep no record of this run\n"
    "  --json             what happens as JSON events on stdout, one object a line, for\n"
    "                     scripts; complaints stay on stderr as they are\n"
    "  --sysfs-root DIR, --dev-root DIR\n"
    "                     look for the default port in another tree (testing)\n";

std::string StatusRow(int status, std::string_view meaning) {
  std::string number = std::to_string(status);
  number.resize(5, ' ');
  return "  " + number + std::string(meaning) + "\n";
}

std::string StatusTable() {
  std::string text = "\nExit status:\n";
  for (const EndingStatus& row : EndingStatuses()) {
    // The tool's own statuses go in the order of their numbers among the endings'.
    if (row.status == kExitStopped) {
      text += StatusRow(kExitStationFailed, "with several ports: one or more scanners failed (the summary says which)");
    }
    text += StatusRow(row.status, row.meaning);
    if (row.status == kExitCompleted) {
      text += StatusRow(kExitFailure, "an unexpected error of the tool, or the output could not be written");
      text +=
          StatusRow(kExitUsage, "the command line was not understood (a speed out of range, --modules not allowed)");
    }
  }
  return text;
}

}  // namespace

bool IsOperation(Command command) {
  return command == Command::Upgrade || command == Command::Verify || command == Command::UpgradeVerify;
}

Operation OperationOf(Command command) {
  switch (command) {
    case Command::Verify: return Operation::Verify;
    case Command::UpgradeVerify: return Operation::UpgradeVerify;
    default: return Operation::Upgrade;
  }
}

std::optional<Command> CommandNamed(std::string_view name) {
  for (const CommandName& c : kCommands) {
    if (c.name == name) return c.command;
  }
  return std::nullopt;
}

std::string UsageText(Command command) {
  const std::string program = "velmo-cli ";
  switch (command) {
    case Command::Upgrade:
    case Command::Verify:
    case Command::UpgradeVerify: {
      std::string text = "Usage: " + program + std::string(NameOf(command)) + std::string(kOperationUsage) + "\n";
      text += command == Command::Upgrade  ? "Writes the modules of DOCUMENT into the scanner.\n"
              : command == Command::Verify ? "Reads the modules of DOCUMENT back from the scanner and compares them.\n"
                                           : "Writes the modules of DOCUMENT into the scanner, then reads them back "
                                             "and compares them.\n";
      text += "Pacing comes from CONFIG.INI unless the options set it.\n" + std::string(kFilesRule);
      return text + "\nOptions:\n" + std::string(kPortOption) + std::string(kOperationOptions) + StatusTable();
    }
    case Command::Identify:
      return "Usage: " + program +
             "identify [--port PATH]... [--quick] [--call-speed MS] [--frame-speed MS] [--trace] [--json]\n\n"
             "Reads the scanner's information sectors as an upgrade does before it writes, and writes nothing:\n"
             "the series code and whether it is a <128> unit, the identity bytes and host number, and the\n"
             "version and date texts of both sectors.\n\nOptions:\n" +
             std::string(kPortOption) +
             "  --quick            at 115200 bit/s, the quick update's speed (default: 19200 bit/s)\n"
             "  --call-speed MS, --frame-speed MS, --trace, --json, --sysfs-root DIR, --dev-root DIR\n"
             "                     as for upgrade\n" +
             StatusTable();
    case Command::Info:
      return "Usage: " + program +
             "info DOCUMENT [--json]\n\nShows the kind, series, date and version of an upgrade document and its modules;\n"
             "with --json as one JSON object.\n" +
             StatusTable();
    case Command::Ports:
      return "Usage: " + program +
             "ports [--sysfs-root DIR] [--dev-root DIR] [--json]\n\nLists the serial ports of this machine; * marks the "
             "default port.\nWith --json the list is one JSON object.\n";
    case Command::Records:
      return "Usage: " + program +
             "records [FILE] [--identity HEX|HOST] [--port PATH] [--failed] [--json]\n\n"
             "Shows the record of every unit, oldest first, from FILE (default: UPGRADES.JSONL).\n"
             "A last line cut short by a crash is skipped with a warning.\n" +
             std::string(kFilesRule) +
             "\n"
             "Options:\n"
             "  --identity ID      only the scanner with these identity bytes (16 hex digits) or host number\n"
             "  --port PATH        only the units upgraded through this port\n"
             "  --failed           only the sessions that did not complete\n"
             "  --json             the records' lines as they stand in the file, one JSON object a line\n";
    case Command::Help: break;
  }
  return "Usage: " + program +
         "COMMAND [ARGUMENTS]\n\n"
         "Commands:\n"
         "  upgrade DOCUMENT          write the document's modules into the scanner\n"
         "  verify DOCUMENT           compare the scanner's modules with the document\n"
         "  upgrade-verify DOCUMENT   write, then compare\n"
         "  identify                  read the scanner's identity and versions, write nothing\n"
         "  info DOCUMENT             show the document's header and modules\n"
         "  ports                     list the serial ports\n"
         "  records [FILE]            show the record of every unit upgraded or verified\n"
         "  help [COMMAND]            this text, or the usage of a command\n\n"
         "\"velmo-cli COMMAND --help\" shows the options of a command; \"velmo-cli --version\" the version\n"
         "and the commit it was built from.\n\n" +
         std::string(kFilesRule) + StatusTable();
}

ParsedCommandLine ParseCommandLine(std::span<const std::string_view> args) {
  ParsedCommandLine parsed;
  CommandLine& line = parsed.line;
  if (args.empty() || args[0] == "--help" || args[0] == "-h") return parsed;
  const auto command = CommandNamed(args[0]);
  if (!command) {
    parsed.error = "unknown command \"" + std::string(args[0]) + "\"";
    return parsed;
  }
  line.command = *command;

  std::vector<std::string_view> positional;
  bool recordNamed = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "-h") arg = "--help";
    if (!arg.starts_with("--")) {
      positional.push_back(arg);
      continue;
    }
    std::optional<std::string_view> value;
    if (const auto equals = arg.find('='); equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
    }
    const auto rule =
        std::find_if(kOptions.begin(), kOptions.end(), [&](const OptionRule& r) { return r.name == arg; });
    if (rule == kOptions.end() || !Allowed(*rule, line.command)) {
      parsed.error = "unknown option " + std::string(arg) + " for " + std::string(NameOf(line.command));
      return parsed;
    }
    if (rule->takesValue && !value) {
      if (i + 1 >= args.size()) {
        parsed.error = std::string(arg) + " needs a value";
        return parsed;
      }
      value = args[++i];
    }
    if (rule->takesValue && value->empty()) {
      // An empty port (an unset variable in a script) must not mean "any free port".
      parsed.error = std::string(arg) + " needs a value";
      return parsed;
    }
    if (!rule->takesValue && value) {
      parsed.error = std::string(arg) + " takes no value";
      return parsed;
    }
    switch (rule->option) {
      case Opt::Help: line.help = true; break;
      case Opt::Port:
        if (std::ranges::find(line.ports, *value) != line.ports.end()) {
          parsed.error = "--port " + std::string(*value) + " is named twice";
          return parsed;
        }
        if (line.command == Command::Records && !line.ports.empty()) {
          parsed.error = "records takes one --port";
          return parsed;
        }
        line.ports.emplace_back(*value);
        if (line.port.empty()) line.port = *value;
        break;
      case Opt::Quick: line.quick = true; break;
      case Opt::Modules: {
        std::string error;
        line.modules = ParseModuleList(*value, error);
        if (!line.modules) {
          parsed.error = error;
          return parsed;
        }
        break;
      }
      case Opt::Trace: line.trace = true; break;
      case Opt::SysfsRoot: line.sysfsRoot = *value; break;
      case Opt::DevRoot: line.devRoot = *value; break;
      case Opt::Record:
        line.recordFile = *value;
        recordNamed = true;
        break;
      case Opt::NoRecord: line.noRecord = true; break;
      case Opt::Identity: line.identityFilter = *value; break;
      case Opt::Failed: line.failedOnly = true; break;
      case Opt::Json: line.json = true; break;
      case Opt::CallSpeed:
        line.callSpeed = Milliseconds(arg, *value, SpeedFactors::kCallMin, SpeedFactors::kCallMax, parsed.error);
        if (!line.callSpeed) return parsed;
        break;
      case Opt::FrameSpeed:
        line.frameSpeed = Milliseconds(arg, *value, SpeedFactors::kFrameMin, SpeedFactors::kFrameMax, parsed.error);
        if (!line.frameSpeed) return parsed;
        break;
    }
  }
  if (line.help) return parsed;
  if (line.noRecord && recordNamed) {
    parsed.error = "--record and --no-record exclude each other";
    return parsed;
  }
  if (line.command == Command::Records) {
    if (positional.size() > 1) parsed.error = "records takes at most one FILE";
    if (positional.size() == 1) line.recordFile = positional[0];
    return parsed;
  }

  const std::size_t wanted = line.command == Command::Ports || line.command == Command::Identify ? 0
                             : line.command == Command::Help                                     ? positional.size()
                                                                                                 : 1;
  if (line.command == Command::Help) {
    if (positional.size() > 1) parsed.error = "help takes at most one command name";
    if (!positional.empty()) line.helpTopic = positional[0];
  } else if (positional.size() != wanted) {
    parsed.error = wanted == 0          ? std::string(NameOf(line.command)) + " takes no document"
                   : positional.empty() ? std::string(NameOf(line.command)) + " needs a DOCUMENT"
                                        : std::string(NameOf(line.command)) + " takes one DOCUMENT";
  } else if (wanted == 1) {
    line.document = positional[0];
  }
  return parsed;
}

}  // namespace velmo::cli
