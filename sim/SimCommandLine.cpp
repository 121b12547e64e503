/*
 * Turns the simulator's arguments into SimSettings and writes its help text. One table of options,
 * each with its name, argument label, help text and setter, drives both. Parse looks each argument
 * up in the table, takes its value from after '=' or from the next argument, and runs the setter.
 * Help lays the same table out in two columns. The value parsers range-check their input and throw
 * SimError, which Parse prefixes with the option's name.
 */
#include "SimCommandLine.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>
#include <string_view>

#include "CommandNames.h"
#include "SimError.h"

namespace velmo {
namespace {

using Setter = std::function<void(SimSettings&, std::string_view)>;

// An empty argument label marks a flag; Parse uses it to refuse a value for a flag and to demand
// one for every other option.
struct Option {
  std::string_view name;
  std::string_view argument;  // empty for a flag
  std::string_view help;
  Setter set;
};

// Decimal, or hexadecimal after "0x".
unsigned long long Number(std::string_view text, unsigned long long max) {
  int base = 10;
  // The prefix is removed only when digits follow it, so "0x" alone is read in base 10 and
  // rejected at the 'x'.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole text must be consumed: "12ms" and "-1" fail, as does anything above max or beyond
  // the range of unsigned long long.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > max) {
    throw SimError("\"" + std::string(text) + "\" is not a number from 0 to " + std::to_string(max));
  }
  return value;
}

unsigned Count(std::string_view text) {
  return static_cast<unsigned>(Number(text, std::numeric_limits<unsigned>::max()));
}
std::uint8_t Byte(std::string_view text) { return static_cast<std::uint8_t>(Number(text, 0xFF)); }
// Millisecond values are capped at one day, 86,400,000.
milliseconds Millis(std::string_view text) { return milliseconds(Number(text, 24ULL * 3600 * 1000)); }

// "a:b:c" into its fields; `min` to `max` of them.
std::vector<std::string_view> Fields(std::string_view text, std::size_t min, std::size_t max) {
  std::vector<std::string_view> fields;
  // Splitting goes on until no colon remains, so "a::b" gives three fields with an empty middle
  // one, which the number parsers reject; an empty text gives one empty field.
  for (std::size_t start = 0;;) {
    const std::size_t colon = text.find(':', start);
    fields.push_back(text.substr(start, colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (fields.size() < min || fields.size() > max) {
    throw SimError("\"" + std::string(text) + "\" needs " + std::to_string(min) +
                   (min == max ? "" : " to " + std::to_string(max)) + " fields separated by ':'");
  }
  return fields;
}

std::array<std::uint8_t, 8> Identity(std::string_view hex) {
  // Each pair of digits is parsed on its own and must be used up, so a stray character anywhere
  // fails.
  if (hex.size() != 16) throw SimError("\"" + std::string(hex) + "\" is not 16 hexadecimal digits");
  std::array<std::uint8_t, 8> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto [end, error] = std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, bytes[i], 16);
    if (error != std::errc() || end != hex.data() + 2 * i + 2) {
      throw SimError("\"" + std::string(hex) + "\" is not 16 hexadecimal digits");
    }
  }
  return bytes;
}

RefuseFault Refusal(std::string_view text) {
  // The fields are the command and nth, then an optional count and status; missing ones keep
  // RefuseFault's defaults of count 1 and kRefusedStatus.
  const auto fields = Fields(text, 2, 4);
  RefuseFault fault;
  const auto command = CommandNames::Find(fields[0]);
  if (!command) throw SimError("\"" + std::string(fields[0]) + "\" is no command");
  fault.command = *command;
  fault.nth = Count(fields[1]);
  if (fields.size() > 2) fault.count = Count(fields[2]);
  if (fields.size() > 3) fault.status = Byte(fields[3]);
  return fault;
}

CorruptReadFault Corruption(std::string_view text) {
  const auto fields = Fields(text, 1, 3);
  CorruptReadFault fault;
  fault.nth = Count(fields[0]);
  // Capping the position at kBlockSize - 1 keeps the model's own bounds check from ever dropping a
  // fault given here.
  if (fields.size() > 1) fault.position = static_cast<std::size_t>(Number(fields[1], kBlockSize - 1));
  if (fields.size() > 2) fault.mask = Byte(fields[2]);
  if (fault.mask == 0) throw SimError("a mask of 0 would change nothing");
  return fault;
}

const std::vector<Option>& Options() {
  // --help lists the options in this order; Parse takes the first entry whose name matches.
  static const std::vector<Option> options = {
      {"--link", "PATH",
       "keep a symbolic link to the device at PATH (removed at exit); refused while another velmo-sim serves it",
       [](SimSettings& s, std::string_view v) { s.link = std::string(v); }},
      {"--memory", "FILE",
       "load the memories from FILE if it exists; save them there after each session that changed them and at exit "
       "(a failed save at exit makes the exit status 1)",
       [](SimSettings& s, std::string_view v) { s.memoryFile = std::string(v); }},
      {"--trace", "", "print each frame received to stderr", [](SimSettings& s, std::string_view) { s.trace = true; }},
      {"--line-rate", "BPS", "take as long as BPS bit/s would for every byte (10 bits each); 0 answers at once",
       [](SimSettings& s, std::string_view v) { s.scanner.lineRate = static_cast<int>(Number(v, 4'000'000)); }},
      {"--series", "N", "series byte of the host sector (default 28: the <128> unit)",
       [](SimSettings& s, std::string_view v) { s.scanner.identity.series = Byte(v); }},
      {"--identity", "HEX", "the 8 identity bytes as 16 hex digits (all zero with host number 0xFFFF: blank)",
       [](SimSettings& s, std::string_view v) { s.scanner.identity.identity = Identity(v); }},
      {"--host-number", "N", "host number (default 0x0102; 0xFFFF: unset)",
       [](SimSettings& s, std::string_view v) {
         // 0xFFFF is accepted and leaves the host number unset.
         s.scanner.identity.hostNumber = static_cast<std::uint16_t>(Number(v, 0xFFFF));
       }},
      {"--app-version", "TEXT", "application version text (10 bytes)",
       [](SimSettings& s, std::string_view v) { s.scanner.identity.applicationVersion = v; }},
      {"--app-date", "TEXT", "application date text (11 bytes)",
       [](SimSettings& s, std::string_view v) { s.scanner.identity.applicationDate = v; }},
      {"--host-version", "TEXT", "host version text (10 bytes)",
       [](SimSettings& s, std::string_view v) { s.scanner.identity.hostVersion = v; }},
      {"--host-date", "TEXT", "host date text (11 bytes)",
       [](SimSettings& s, std::string_view v) { s.scanner.identity.hostDate = v; }},
      {"--switch-restart", "MS", "ignore the line this long after the switch command (default 500)",
       [](SimSettings& s, std::string_view v) { s.scanner.switchRestart = Millis(v); }},
      {"--erase-restart", "MS", "ignore the line this long after the erase (default 2000)",
       [](SimSettings& s, std::string_view v) { s.scanner.eraseRestart = Millis(v); }},
      {"--answer-control", "", "answer the switch command and the erase with three bytes before restarting",
       [](SimSettings& s, std::string_view) { s.scanner.answerControl = true; }},
      {"--frame-timeout", "MS", "drop a frame left incomplete this long (default 1000)",
       [](SimSettings& s, std::string_view v) { s.scanner.frameTimeout = Millis(v); }},
      {"--refuse", "CMD:N[:COUNT[:STATUS]]",
       "refuse the Nth frame of CMD (name or code) and COUNT-1 more (COUNT 0: all from the Nth), status STATUS "
       "(default 0); repeatable",
       [](SimSettings& s, std::string_view v) { s.scanner.faults.refuse.push_back(Refusal(v)); }},
      {"--corrupt-read", "N[:POS[:MASK]]",
       "flip bits MASK (default 0x01) of data byte POS (default 0) of the Nth ReadBlock reply; repeatable",
       [](SimSettings& s, std::string_view v) { s.scanner.faults.corruptRead.push_back(Corruption(v)); }},
      {"--handshake-answer", "TEXT", "answer the handshake with TEXT instead of \"OK\"",
       [](SimSettings& s, std::string_view v) { s.scanner.faults.handshakeAnswer = std::string(v); }},
      {"--bad-handshakes", "N", "only the first N handshakes get the --handshake-answer (default: all)",
       [](SimSettings& s, std::string_view v) { s.scanner.faults.badHandshakes = Count(v); }},
      {"--silent-after", "N", "answer nothing more after N frames, handshakes included",
       [](SimSettings& s, std::string_view v) { s.scanner.faults.silentAfterFrames = Count(v); }},
      {"--split", "BYTES:MS", "send every reply in pieces of BYTES with MS between them",
       [](SimSettings& s, std::string_view v) {
         const auto fields = Fields(v, 2, 2);
         // The piece size is capped at kDataReply, the longest normal reply; 0 keeps replies
         // whole.
         s.scanner.faults.splitPieceBytes = static_cast<std::size_t>(Number(fields[0], kDataReply));
         s.scanner.faults.splitPause = Millis(fields[1]);
       }},
      {"--extra-byte", "N[:VALUE]", "add one byte VALUE (default 0x55) to the reply to frame N",
       [](SimSettings& s, std::string_view v) {
         const auto fields = Fields(v, 1, 2);
         // This counts frames only, since the model passes frame number 0 for handshake answers.
         s.scanner.faults.extraByteFrame = Count(fields[0]);
         if (fields.size() > 1) s.scanner.faults.extraByteValue = Byte(fields[1]);
       }},
      {"--delay", "MS[:N]", "hold back every reply MS, or only the reply to frame N",
       [](SimSettings& s, std::string_view v) {
         const auto fields = Fields(v, 1, 2);
         // Without a second field, replyDelayFrame stays 0, which delays every reply, handshake
         // answers included.
         s.scanner.faults.replyDelay = Millis(fields[0]);
         if (fields.size() > 1) s.scanner.faults.replyDelayFrame = Count(fields[1]);
       }},
      {"--hang-up-after", "N", "close the line for good after answering frame N",
       [](SimSettings& s, std::string_view v) { s.scanner.faults.hangUpAfterFrames = Count(v); }},
      {"--help", "", "show this text", [](SimSettings& s, std::string_view) { s.help = true; }},
      {"--version", "", "show the version and the commit built from",
       [](SimSettings& s, std::string_view) { s.version = true; }},
  };
  return options;
}

}  // namespace

SimSettings SimCommandLine::Parse(const std::vector<std::string>& arguments) {
  SimSettings settings;
  // Arguments are taken left to right; a repeated option overwrites the earlier value, except
  // --refuse and --corrupt-read, which append.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    std::optional<std::string_view> value;
    // Only arguments starting with "--" are split at the first '=', so "--memory=a=b" gives the
    // value "a=b"; a value taken from the next argument may itself begin with "--".
    if (const std::size_t equals = argument.find('='); argument.starts_with("--") && equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
      argument = argument.substr(0, equals);
    }
    const auto& options = Options();
    const auto option = std::ranges::find(options, argument, &Option::name);
    if (option == options.end()) throw SimError("unknown option \"" + std::string(argument) + "\" (see --help)");
    if (option->argument.empty() && value) throw SimError(std::string(argument) + " takes no value");
    if (!option->argument.empty() && !value) {
      // A missing value at the end is an error rather than an empty value.
      if (i + 1 == arguments.size()) throw SimError(std::string(argument) + " needs " + std::string(option->argument));
      value = arguments[++i];
    }
    // Setter errors are rethrown with the option name in front, e.g. "--series: "300" is not a
    // number from 0 to 255".
    try {
      option->set(settings, value.value_or(""));
    } catch (const SimError& error) {
      throw SimError(std::string(argument) + ": " + error.what());
    }
  }
  return settings;
}

std::string SimCommandLine::Help() {
  std::string text =
      "velmo-sim: a simulated scanner behind a pseudo-terminal.\n"
      "Prints the path of the device to open, then serves until interrupted.\n\n"
      "Options:\n";
  for (const Option& option : Options()) {
    std::string left = "  " + std::string(option.name);
    if (!option.argument.empty()) left += " " + std::string(option.argument);
    // Names and labels are padded to 32 columns; a longer left side takes a line of its own, and
    // the help text starts on the next line, indented by 32.
    if (left.size() < 32)
      left.resize(32, ' ');
    else
      left += "\n" + std::string(32, ' ');
    text += left + std::string(option.help) + "\n";
  }
  text +=
      "\nExit status: 0 after Ctrl-C or a termination signal, 1 when the simulator failed (a link or memory file "
      "it cannot use), 2 when the command line was not understood.\n";
  return text;
}

}  // namespace velmo
