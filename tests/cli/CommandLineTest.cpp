// The command line and the --modules list: what is accepted, and that every
// refusal names its cause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandHelp.h"
#include "CommandLine.h"
#include "ModuleList.h"

namespace velmo::cli {
namespace {

// The string_views point at literals that outlive the call.
ParsedCommandLine Parse(std::vector<std::string_view> args) { return ParseCommandLine(args); }

// Mixes the "--opt value" and "--opt=value" forms, which must parse alike.
TEST(CommandLineTest, OperationWithEveryOption) {
  const auto parsed = Parse({"upgrade-verify", "DOC.BIN", "--port", "/dev/pts/4", "--quick", "--modules=0,2",
                             "--call-speed", "200", "--frame-speed=0", "--trace", "--json"});
  ASSERT_TRUE(parsed.Ok()) << parsed.error;
  const CommandLine& line = parsed.line;
  EXPECT_EQ(line.command, Command::UpgradeVerify);
  EXPECT_EQ(OperationOf(line.command), Operation::UpgradeVerify);
  EXPECT_EQ(line.document, "DOC.BIN");
  EXPECT_EQ(line.port, "/dev/pts/4");
  EXPECT_TRUE(line.quick);
  EXPECT_TRUE(line.trace);
  EXPECT_TRUE(line.json);
  ASSERT_TRUE(line.modules);
  EXPECT_EQ(line.modules->indices, (std::vector<unsigned>{0, 2}));
  EXPECT_EQ(line.callSpeed, 200);
  EXPECT_EQ(line.frameSpeed, 0);
}

TEST(CommandLineTest, EveryPortNamedInItsOrder) {
  const auto parsed = Parse({"upgrade", "DOC.BIN", "--port", "/dev/b", "--port=/dev/a", "--port", "/dev/c"});
  ASSERT_TRUE(parsed.Ok()) << parsed.error;
  // ports keeps every --port in the given order, and port is the first of them.
  EXPECT_EQ(parsed.line.ports, (std::vector<std::string>{"/dev/b", "/dev/a", "/dev/c"}));
  EXPECT_EQ(parsed.line.port, "/dev/b");
  // identify takes no document, and --quick is accepted for it.
  const auto identify = Parse({"identify", "--port", "/dev/a", "--quick"});
  ASSERT_TRUE(identify.Ok()) << identify.error;
  EXPECT_TRUE(identify.line.document.empty());
  EXPECT_TRUE(identify.line.quick);
}

TEST(CommandLineTest, DefaultsLeaveThePortAndTheSettingsOpen) {
  const auto parsed = Parse({"verify", "DOC.BIN"});
  ASSERT_TRUE(parsed.Ok());
  EXPECT_TRUE(parsed.line.port.empty());
  EXPECT_FALSE(parsed.line.quick);
  EXPECT_FALSE(parsed.line.modules);
  // Speeds that are left out stay unset; the parser fills in no number of its own.
  EXPECT_FALSE(parsed.line.callSpeed);
  EXPECT_FALSE(parsed.line.frameSpeed);
}

TEST(CommandLineTest, SpeedOptionsTakeTheSliderRangesBoundsIncluded) {
  struct Case {
    std::string_view option, value;
    int expected;
  };
  // Both ends of each range, 150 to 300 and 0 to 200, are accepted, plus a value in between.
  const Case cases[] = {{"--call-speed", "150", 150},
                        {"--call-speed", "300", 300},
                        {"--frame-speed", "0", 0},
                        {"--frame-speed", "200", 200},
                        {"--frame-speed", "77", 77}};
  for (const Case& c : cases) {
    const auto parsed = Parse({"upgrade", "D", c.option, c.value});
    ASSERT_TRUE(parsed.Ok()) << c.option << " " << c.value;
    // Picks the field that the case's option fills.
    EXPECT_EQ(c.option == "--call-speed" ? parsed.line.callSpeed : parsed.line.frameSpeed, c.expected)
        << c.option << " " << c.value;
  }
}

TEST(CommandLineTest, HelpForEveryCommand) {
  for (std::string_view name : {"upgrade", "verify", "upgrade-verify", "identify", "info", "ports", "records"}) {
    const auto parsed = Parse({name, "--help"});
    ASSERT_TRUE(parsed.Ok()) << name;
    EXPECT_TRUE(parsed.line.help);
    EXPECT_NE(UsageText(parsed.line.command).find(std::string(name)), std::string::npos) << name;
  }
  // No arguments at all, and a bare --help, both give the Help command.
  EXPECT_EQ(Parse({}).line.command, Command::Help);
  EXPECT_EQ(Parse({"--help"}).line.command, Command::Help);
  // "help verify" keeps the topic as text.
  EXPECT_EQ(Parse({"help", "verify"}).line.helpTopic, "verify");
}

TEST(CommandLineTest, HelpNamesTheRangeThatTheParserKeeps) {
  for (std::string_view option : {"--call-speed", "--frame-speed"}) {
    // 100000 is above both maxima, so the error names the range.
    const auto parsed = Parse({"upgrade", "D", option, "100000"});
    const auto range = parsed.error.find("the range ");
    ASSERT_NE(range, std::string::npos) << parsed.error;
    // 10 is the length of "the range ", which leaves, for example, "150 to 300". The usage text
    // must show the same bounds, so help and parser cannot disagree.
    const std::string bounds = parsed.error.substr(range + 10);  // "MIN to MAX"
    EXPECT_NE(UsageText(Command::Upgrade).find("speed factor, " + bounds + " (default"), std::string::npos)
        << option << ": " << bounds;
  }
}

TEST(CommandLineTest, JsonForEveryCommandThatReports) {
  // Every command that reports accepts --json, and its usage text mentions it.
  for (const auto& args : std::vector<std::vector<std::string_view>>{{"verify", "D", "--json"},
                                                                     {"info", "D", "--json"},
                                                                     {"ports", "--json"},
                                                                     {"records", "--json"},
                                                                     {"identify", "--json"}}) {
    const auto parsed = Parse(args);
    ASSERT_TRUE(parsed.Ok()) << args[0] << ": " << parsed.error;
    EXPECT_TRUE(parsed.line.json) << args[0];
    EXPECT_NE(UsageText(parsed.line.command).find("--json"), std::string::npos) << args[0];
  }
}

TEST(CommandLineTest, RefusalsNameTheCause) {
  struct Case {
    std::vector<std::string_view> args;
    std::string_view named;  // part of the error
  };
  // Each case gives the arguments and part of the expected message. Values too large for an int,
  // up to 99999999999999999999, must still be refused as out of range rather than as not a number.
  // --identity values with a non-hex digit, 17 digits, 65536 or -1 must fail both readings.
  const Case cases[] = {
      {{"flash", "D"}, "unknown command \"flash\""},
      {{"upgrade"}, "needs a DOCUMENT"},
      {{"upgrade", "A", "B"}, "takes one DOCUMENT"},
      {{"ports", "A"}, "takes no document"},
      {{"upgrade", "D", "--port"}, "--port needs a value"},
      // An empty port (a script's unset variable) must not fall back to whatever port is free.
      {{"upgrade", "D", "--port", ""}, "--port needs a value"},
      {{"upgrade", "D", "--port="}, "--port needs a value"},
      {{"ports", "--sysfs-root="}, "--sysfs-root needs a value"},
      {{"upgrade", "D", "--quick=yes"}, "--quick takes no value"},
      {{"upgrade", "D", "--baud", "9600"}, "unknown option --baud"},
      {{"info", "D", "--port", "/dev/x"}, "unknown option --port for info"},
      {{"ports", "--quick"}, "unknown option --quick for ports"},
      {{"upgrade", "D", "--call-speed", "fast"}, "not a number of milliseconds"},
      {{"upgrade", "D", "--frame-speed", "20ms"}, "not a number of milliseconds"},
      {{"upgrade", "D", "--call-speed", "149"}, "--call-speed: 149 is outside the range 150 to 300"},
      {{"upgrade", "D", "--call-speed=2147483647"}, "--call-speed: 2147483647 is outside the range 150 to 300"},
      {{"upgrade", "D", "--call-speed", "99999999999999999999"}, "is outside the range 150 to 300"},
      {{"upgrade", "D", "--frame-speed", "-1"}, "--frame-speed: -1 is outside the range 0 to 200"},
      {{"upgrade", "D", "--frame-speed", "201"}, "--frame-speed: 201 is outside the range 0 to 200"},
      {{"verify", "D", "--modules", "1-"}, "\"1-\" is not a module index"},
      {{"help", "upgrade", "verify"}, "at most one command"},
      {{"upgrade", "D", "--record", "A.JSONL", "--no-record"}, "--record and --no-record exclude each other"},
      {{"upgrade", "D", "--record="}, "--record needs a value"},
      {{"records", "A", "B"}, "records takes at most one FILE"},
      {{"records", "--quick"}, "unknown option --quick for records"},
      // A filter that can match nothing would read as "no such unit was written".
      {{"records", "--identity", "zz"}, "--identity: \"zz\" is neither 16 hex digits"},
      {{"records", "--identity", "ffff"}, "nor a host number (0 to 65535)"},
      {{"records", "--identity", "53494D000000000G"}, "neither 16 hex digits"},
      {{"records", "--identity", "53494D00000000020"}, "neither 16 hex digits"},
      {{"records", "--identity", "65536"}, "neither 16 hex digits"},
      {{"records", "--identity", "-1"}, "neither 16 hex digits"},
      {{"help", "--json"}, "unknown option --json for help"},
      {{"info", "D", "--quick"}, "unknown option --quick for info"},
      // Two sessions on one port would fight over it.
      {{"upgrade", "D", "--port", "/dev/a", "--port", "/dev/a"}, "--port /dev/a is named twice"},
      {{"records", "--port", "/dev/a", "--port", "/dev/b"}, "records takes one --port"},
      {{"identify", "D"}, "identify takes no document"},
      {{"identify", "--modules", "1"}, "unknown option --modules for identify"},
      {{"identify", "--record", "R.JSONL"}, "unknown option --record for identify"},
  };
  // EXPECT rather than ASSERT, so every case reports even after one fails.
  for (const Case& c : cases) {
    const auto parsed = Parse(c.args);
    EXPECT_FALSE(parsed.Ok()) << c.named;
    EXPECT_NE(parsed.error.find(c.named), std::string::npos) << parsed.error;
  }
}

// Spaces around items are allowed and ranges include both ends: " 5 , 1-2 " gives 1, 2 and 5.
TEST(ModuleListTest, IndicesAndRanges) {
  struct Case {
    std::string_view text;
    std::vector<unsigned> indices;
  };
  const Case cases[] = {
      {"0", {0}},
      {"0,2,5", {0, 2, 5}},
      {"1-3", {1, 2, 3}},
      {" 5 , 1-2 ", {1, 2, 5}},
      {"3,1,3,2-3", {1, 2, 3}},  // sorted and each once, as the session takes them
  };
  for (const Case& c : cases) {
    std::string error;
    const auto list = ParseModuleList(c.text, error);
    ASSERT_TRUE(list) << c.text << ": " << error;
    EXPECT_FALSE(list->all);
    EXPECT_EQ(list->indices, c.indices) << c.text;
  }
  std::string error;
  // "all" sets the all flag instead of listing indices.
  EXPECT_TRUE(ParseModuleList("all", error)->all);
}

TEST(ModuleListTest, WhatIsNotAList) {
  // Empty items, a leading or trailing comma, a reversed or doubled range, a sign, decimals, hex
  // and 99999 are all refused, and each error names --modules.
  for (std::string_view text : {"", ",", "1,", ",1", "1,,2", "a", "-1", "3-1", "1-2-3", "1.5", "99999", "0x1"}) {
    std::string error;
    EXPECT_FALSE(ParseModuleList(text, error)) << text;
    EXPECT_NE(error.find("--modules"), std::string::npos) << text;
  }
}

TEST(ModuleListTest, SelectionAgainstTheDocument) {
  std::string error;
  // all selects 0 to count - 1, so 3 modules give the bytes 0, 1, 2.
  const auto all = SelectModules(ModuleList{true, {}}, 3, error);
  ASSERT_TRUE(all);
  EXPECT_EQ(*all, (std::vector<std::uint8_t>{0, 1, 2}));

  const auto some = SelectModules(ModuleList{false, {0, 2}}, 3, error);
  ASSERT_TRUE(some);
  EXPECT_EQ(*some, (std::vector<std::uint8_t>{0, 2}));

  // Index 3 is past the last of three modules, so the selection fails and the error gives the
  // valid range 0 to 2.
  EXPECT_FALSE(SelectModules(ModuleList{false, {1, 3}}, 3, error));
  EXPECT_NE(error.find("no module 3; its modules are 0 to 2"), std::string::npos) << error;
}

}  // namespace
}  // namespace velmo::cli
