/*
 * Parses a velmo-cli command line into a CommandLine. The first argument names the command. Each
 * "--" option is then checked against a table that says which command groups allow it and whether
 * it takes a value, and the other arguments are collected as positionals. Values are checked as
 * they are read, and the count of positionals is checked per command after all options; the first
 * problem ends the parse as the named error.
 */
#include "CommandLine.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <vector>

#include "SpeedFactors.h"

namespace velmo::cli {
namespace {

struct CommandName {
  std::string_view name;
  Command command;
};
// NameOf and CommandNamed search this table in order, and each command has exactly one name.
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

// There is one flag per command group; Allowed picks the flag for the command, and --help is
// allowed whatever its flags say.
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
  // from_chars takes only an optional minus and digits, so "+5", " 5" or "5ms" are refused as not
  // a number, while a negative number reaches the range check.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size() || (ec != std::errc{} && ec != std::errc::result_out_of_range)) {
    error = std::string(option) + ": \"" + std::string(text) + "\" is not a number of milliseconds";
    return std::nullopt;
  }
  // A number too large for int is reported as outside the range rather than as not a number; for
  // example, "99999999999" names the range.
  if (ec == std::errc::result_out_of_range || value < min || value > max) {
    error = std::string(option) + ": " + std::string(text) + " is outside the range " + std::to_string(min) + " to " +
            std::to_string(max);
    return std::nullopt;
  }
  return value;
}

// A unit as the records name it: its 8 identity bytes in hex, or its host
// number, written as the records write it so that the filter can match.
std::optional<std::string> IdentityFilter(std::string_view text, std::string& error) {
  constexpr std::size_t kIdentityDigits = 16;
  // Sixteen hex digits are kept as typed, so a 16-digit decimal string counts as an identity,
  // never as a host number.
  const bool hex = text.size() == kIdentityDigits &&
                   std::ranges::all_of(text, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
  if (hex) return std::string(text);
  std::uint16_t host = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), host);
  // A host number is written back through to_string, so "0128" becomes "128". A value above 65535
  // fails as out of range, and an empty text is refused.
  if (!text.empty() && end == text.data() + text.size() && ec == std::errc{}) return std::to_string(host);
  error = "--identity: \"" + std::string(text) + "\" is neither 16 hex digits (the identity) nor a host number (0 to " +
          std::to_string(std::numeric_limits<std::uint16_t>::max()) + ")";
  return std::nullopt;
}

bool Allowed(const OptionRule& rule, Command command) {
  if (rule.option == Opt::Help) return true;
  if (IsOperation(command)) return rule.forOperations;
  if (command == Command::Ports) return rule.forPorts;
  if (command == Command::Records) return rule.forRecords;
  if (command == Command::Identify) return rule.forIdentify;
  // A document's table has no options beyond the form of its output.
  if (command == Command::Info) return rule.option == Opt::Json;
  // The help command itself takes no option but --help, so "help --json" is refused as an unknown
  // option.
  return false;
}

}  // namespace

std::string_view NameOf(Command command) {
  for (const CommandName& c : kCommands) {
    if (c.command == command) return c.name;
  }
  return {};
}

bool IsOperation(Command command) {
  return command == Command::Upgrade || command == Command::Verify || command == Command::UpgradeVerify;
}

Operation OperationOf(Command command) {
  switch (command) {
    case Command::Verify: return Operation::Verify;
    case Command::UpgradeVerify: return Operation::UpgradeVerify;
    // Any command that is not an operation gives Upgrade; the result means something only for the
    // three operations.
    default: return Operation::Upgrade;
  }
}

std::optional<Command> CommandNamed(std::string_view name) {
  for (const CommandName& c : kCommands) {
    if (c.name == name) return c.command;
  }
  return std::nullopt;
}

ParsedCommandLine ParseCommandLine(std::span<const std::string_view> args) {
  ParsedCommandLine parsed;
  CommandLine& line = parsed.line;
  // No arguments, or a leading --help or -h, leave the default Help command with no error, and
  // RunCli then shows the general usage.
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
    // "-h" is the only short option; any other argument not starting with "--", including a lone
    // "-", is positional.
    if (arg == "-h") arg = "--help";
    if (!arg.starts_with("--")) {
      positional.push_back(arg);
      continue;
    }
    std::optional<std::string_view> value;
    // "--name=value" splits at the first '=', so the value may itself hold '='.
    if (const auto equals = arg.find('='); equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
    }
    const auto rule =
        std::find_if(kOptions.begin(), kOptions.end(), [&](const OptionRule& r) { return r.name == arg; });
    // An option that belongs to another command is refused with the same message as one that does
    // not exist.
    if (rule == kOptions.end() || !Allowed(*rule, line.command)) {
      parsed.error = "unknown option " + std::string(arg) + " for " + std::string(NameOf(line.command));
      return parsed;
    }
    if (rule->takesValue && !value) {
      if (i + 1 >= args.size()) {
        parsed.error = std::string(arg) + " needs a value";
        return parsed;
      }
      // The next argument is taken as the value whatever it looks like, so "--port --quick" names
      // a port called --quick.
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
        // A path named twice is refused; records filters by a single port, so a second --port is
        // refused there too.
        if (std::ranges::find(line.ports, *value) != line.ports.end()) {
          parsed.error = "--port " + std::string(*value) + " is named twice";
          return parsed;
        }
        if (line.command == Command::Records && !line.ports.empty()) {
          parsed.error = "records takes one --port";
          return parsed;
        }
        line.ports.emplace_back(*value);
        // port keeps the first --port for the commands that use one, while ports keeps all of them
        // in the order given.
        if (line.port.empty()) line.port = *value;
        break;
      case Opt::Quick: line.quick = true; break;
      case Opt::Modules: {
        std::string error;
        // A later --modules replaces an earlier one, as repeats do for every value option except
        // --port.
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
      case Opt::Identity: {
        std::optional<std::string> filter = IdentityFilter(*value, parsed.error);
        if (!filter) return parsed;
        line.identityFilter = std::move(*filter);
        break;
      }
      case Opt::Failed: line.failedOnly = true; break;
      case Opt::Json: line.json = true; break;
      case Opt::CallSpeed:
        // arg has already lost any "=value", so the error names only the option.
        line.callSpeed = Milliseconds(arg, *value, SpeedFactors::kCallMin, SpeedFactors::kCallMax, parsed.error);
        if (!line.callSpeed) return parsed;
        break;
      case Opt::FrameSpeed:
        line.frameSpeed = Milliseconds(arg, *value, SpeedFactors::kFrameMin, SpeedFactors::kFrameMax, parsed.error);
        if (!line.frameSpeed) return parsed;
        break;
    }
  }
  // With --help the remaining checks are skipped, so "upgrade --help" needs no document and the
  // two record options are not checked against each other.
  if (line.help) return parsed;
  if (line.noRecord && recordNamed) {
    parsed.error = "--record and --no-record exclude each other";
    return parsed;
  }
  if (line.command == Command::Records) {
    // recordFile comes only from this FILE, because --record is not allowed for records; with more
    // than one FILE the error is set and no file is taken.
    if (positional.size() > 1) parsed.error = "records takes at most one FILE";
    if (positional.size() == 1) line.recordFile = positional[0];
    return parsed;
  }

  // Ports and identify take no positional, operations and info exactly one document, and help any
  // number at this step, checked just below against at most one.
  const std::size_t wanted = line.command == Command::Ports || line.command == Command::Identify ? 0
                             : line.command == Command::Help                                     ? positional.size()
                                                                                                 : 1;
  if (line.command == Command::Help) {
    if (positional.size() > 1) parsed.error = "help takes at most one command name";
    if (!positional.empty()) line.helpTopic = positional[0];
  } else if (positional.size() != wanted) {
    // Example: "upgrade a b" gives "upgrade takes one DOCUMENT", "upgrade" alone gives "upgrade
    // needs a DOCUMENT", and "ports x" gives "ports takes no document".
    parsed.error = wanted == 0          ? std::string(NameOf(line.command)) + " takes no document"
                   : positional.empty() ? std::string(NameOf(line.command)) + " needs a DOCUMENT"
                                        : std::string(NameOf(line.command)) + " takes one DOCUMENT";
  } else if (wanted == 1) {
    line.document = positional[0];
  }
  return parsed;
}

}  // namespace velmo::cli
