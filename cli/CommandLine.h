#pragma once
// The command line of velmo-cli: which command, its document and its options.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ModuleList.h"
#include "Operation.h"
#include "UnitRecordJson.h"

namespace velmo::cli {

enum class Command { Help, Upgrade, Verify, UpgradeVerify, Identify, Info, Ports, Records };

struct CommandLine {
  Command command = Command::Help;
  bool help = false;      // --help after a command: that command's usage
  std::string helpTopic;  // "velmo-cli help TOPIC"
  std::string document;
  std::string port;                   // the first --port; empty: the default port
  std::vector<std::string> ports;     // every --port: several make a station, one session each
  bool quick = false;                 // 115200 bit/s instead of 19200
  std::optional<ModuleList> modules;  // checked against the document later
  std::optional<int> callSpeed;       // ms, within the slider's range
  std::optional<int> frameSpeed;      // ms, within the slider's range
  bool trace = false;
  std::string sysfsRoot = "/sys";  // where ports are looked for
  std::string devRoot = "/dev";
  std::optional<std::string> recordFile;  // the file "records" reads, or the operations add to; none: the
                                          // UPGRADES.JSONL of the settings folder
  bool noRecord = false;
  std::string identityFilter;  // records: identity bytes in hex, or a host number
  bool failedOnly = false;     // records
  bool json = false;           // JSON on stdout for scripts; records: the lines as they stand
};

struct ParsedCommandLine {
  CommandLine line;
  std::string error;  // not empty: a usage error, named
  bool Ok() const { return error.empty(); }
};

ParsedCommandLine ParseCommandLine(std::span<const std::string_view> args);

bool IsOperation(Command command);
Operation OperationOf(Command command);
std::optional<Command> CommandNamed(std::string_view name);
std::string_view NameOf(Command command);

}  // namespace velmo::cli
