/*
 * Composes the usage texts of velmo-cli: one text per command group, and the general usage for
 * Help. Shared pieces (the folder rule, the operation synopsis, the --port text) are constants.
 * The pacing lines take their ranges and fallbacks from SpeedFactors, and the exit status table is
 * built from EndingStatuses with the tool's own statuses inserted, so the texts follow the values
 * the code uses.
 */
#include "CommandHelp.h"

#include <cstddef>
#include <string_view>

#include "ExitStatus.h"
#include "SpeedFactors.h"

namespace velmo::cli {
namespace {

// The one folder rule, as the window follows it too.
constexpr std::string_view kFilesRule =
    "CONFIG.INI (the pacing), SELECTION.INI (the last module choice) and UPGRADES.JSONL (the\n"
    "records) are kept in the working directory when it holds any of them, else in the user's\n"
    "folder: $XDG_CONFIG_HOME/velmo or ~/.config/velmo, %APPDATA%\\Velmo on Windows.\n";

// Follows the command name directly in an operation's usage line, hence the leading space.
constexpr std::string_view kOperationUsage =
    " DOCUMENT [--port PATH]... [--quick] [--modules LIST]\n"
    "        [--call-speed MS] [--frame-speed MS] [--trace] [--record FILE | --no-record]\n"
    "        [--json]\n";

// Shared by the operations and identify; the second line's indent matches kDescriptionColumn.
constexpr std::string_view kPortOption =
    "  --port PATH        the serial port (default: the first USB serial port that is free);\n"
    "                     name several to serve that many scanners at once, one session each\n";

// Where an option's description starts.
constexpr std::size_t kDescriptionColumn = 21;

// A pacing option's line: its range and fallback are the ones the parser and the sliders use.
std::string SpeedOption(std::string_view option, std::string_view factor, int min, int max, int fallback) {
  // Example: "  --call-speed MS" is 17 characters and is padded with four spaces to column 21; an
  // option name longer than 16 characters would be cut by resize rather than pushed right.
  std::string line = "  " + std::string(option) + " MS";
  line.resize(kDescriptionColumn, ' ');
  return line + std::string(factor) + " speed factor, " + std::to_string(min) + " to " + std::to_string(max) +
         " (default: CONFIG.INI, else " + std::to_string(fallback) + ")\n";
}

// The --modules text states the same rule as kModulesNotChoosable; the --sysfs-root and --dev-root
// lines describe only their testing use.
std::string OperationOptions() {
  return "  --quick            quick update at 115200 bit/s (default: normal update at 19200 bit/s)\n"
         "  --modules LIST     module indices such as 0,2,5 or ranges such as 1-3, or all;\n"
         "                     only for verify or a host document, where the modules may be chosen\n"
         "                     (default: every module; the choice kept in SELECTION.INI for the\n"
         "                     same document is named, not applied)\n" +
         SpeedOption("--call-speed", "call", SpeedFactors::kCallMin, SpeedFactors::kCallMax,
                     SpeedFactors::kCallDefault) +
         SpeedOption("--frame-speed", "frame", SpeedFactors::kFrameMin, SpeedFactors::kFrameMax,
                     SpeedFactors::kFrameDefault) +
         "  --trace            every frame sent and reply received, in hexadecimal, on stderr\n"
         "  --record FILE      add the record of the unit to FILE (default: UPGRADES.JSONL;\n"
         "                     \"velmo-cli records\" shows them)\n"
         "  --no-record        keep no record of this run\n"
         "  --json             what happens as JSON events on stdout, one object a line, for\n"
         "                     scripts; complaints stay on stderr as they are\n"
         "  --sysfs-root DIR, --dev-root DIR\n"
         "                     look for the default port in another tree (testing)\n";
}

std::string StatusRow(int status, std::string_view meaning) {
  // The number is padded to five characters, so the meanings line up for statuses of up to four
  // digits.
  std::string number = std::to_string(status);
  number.resize(5, ' ');
  return "  " + number + std::string(meaning) + "\n";
}

std::string StatusTable() {
  std::string text = "\nExit status:\n";
  // Rows keep the order EndingStatuses gives. The station-failed row goes just before the stopped
  // row, and the failure and usage rows just after the completed row, so each of those three
  // appears only when its anchoring row is present.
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

// The trailing space lets every usage line read "velmo-cli NAME".
std::string UsageText(Command command) {
  const std::string program = "velmo-cli ";
  switch (command) {
    case Command::Upgrade:
    case Command::Verify:
    case Command::UpgradeVerify: {
      // The three operations share the synopsis, the folder rule, the options and the status
      // table; only the one-line description differs, chosen by the nested conditional.
      std::string text = "Usage: " + program + std::string(NameOf(command)) + std::string(kOperationUsage) + "\n";
      text += command == Command::Upgrade  ? "Writes the modules of DOCUMENT into the scanner.\n"
              : command == Command::Verify ? "Reads the modules of DOCUMENT back from the scanner and compares them.\n"
                                           : "Writes the modules of DOCUMENT into the scanner, then reads them back "
                                             "and compares them.\n";
      text += "Pacing comes from CONFIG.INI unless the options set it.\n" + std::string(kFilesRule);
      return text + "\nOptions:\n" + std::string(kPortOption) + OperationOptions() + StatusTable();
    }
    // Identify spells out --port and --quick and refers its other options to upgrade's text; it
    // offers no --modules or --record, as its flags in the parser's option table allow neither.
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
    // Info's usage offers only --json, the one option besides --help that the parser allows for
    // info.
    case Command::Info:
      return "Usage: " + program +
             "info DOCUMENT [--json]\n\nShows the kind, series, date and version of an upgrade document and its "
             "modules;\n"
             "with --json as one JSON object.\n" +
             StatusTable();
    // The ports and records usages end without the exit status table.
    case Command::Ports:
      return "Usage: " + program +
             "ports [--sysfs-root DIR] [--dev-root DIR] [--json]\n\nLists the serial ports of this machine; * marks "
             "the "
             "default port.\nWith --json the list is one JSON object.\n";
    // The --identity text names the two forms IdentityFilter accepts.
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
    // Help falls out of the switch to the general usage below, which lists all eight commands.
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

}  // namespace velmo::cli
