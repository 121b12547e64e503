// The options of velmo-sim, and the messages for bad ones.
#include <gtest/gtest.h>

#include <functional>

#include "SimCommandLine.h"
#include "SimError.h"

namespace velmo {
namespace {

using Arguments = std::vector<std::string>;

// Both value forms are accepted: "--link PATH" as two arguments and "--memory=PATH" joined with
// "=". Trace and help stay off when they are not given.
TEST(SimCommandLine, RehearsalOptions) {
  const SimSettings s =
      SimCommandLine::Parse({"--link", "/tmp/w/scanner", "--line-rate", "115200", "--memory=/tmp/w/scanner.mem"});
  EXPECT_EQ(s.link, std::filesystem::path("/tmp/w/scanner"));
  EXPECT_EQ(s.memoryFile, std::filesystem::path("/tmp/w/scanner.mem"));
  EXPECT_EQ(s.scanner.lineRate, 115200);
  EXPECT_FALSE(s.trace);
  EXPECT_FALSE(s.help);
}

// With no arguments at all, the line rate is 0, the series is 28 and answer control is off. The
// link and the memory file are unset, so they test false.
TEST(SimCommandLine, DefaultsAnswerAtOnceAsA128Unit) {
  const SimSettings s = SimCommandLine::Parse({});
  EXPECT_EQ(s.scanner.lineRate, 0);
  EXPECT_EQ(s.scanner.identity.series, 28);
  EXPECT_FALSE(s.scanner.answerControl);
  EXPECT_FALSE(s.link);
  EXPECT_FALSE(s.memoryFile);
}

// One table row: a name, the arguments to parse, and a predicate the parsed settings must satisfy.
// The name becomes the test's suffix through the lambda at the end of the instantiation.
struct ParseCase {
  const char* name;
  Arguments arguments;
  std::function<bool(const SimSettings&)> holds;
};

class SimCommandLineParse : public testing::TestWithParam<ParseCase> {};

// A row passes only if Parse returns and its predicate holds. If Parse throws, googletest counts
// the exception as a failure of this test.
TEST_P(SimCommandLineParse, Sets) { EXPECT_TRUE(GetParam().holds(SimCommandLine::Parse(GetParam().arguments))); }

INSTANTIATE_TEST_SUITE_P(
    Table, SimCommandLineParse,
    testing::Values(ParseCase{"Identity",
                              {"--series", "27", "--identity", "0102030405060708", "--host-number", "0xFFFF"},
                              [](const SimSettings& s) {
                                // "0102030405060708" is 16 hexadecimal digits read as eight bytes,
                                // so byte 7 is 8. The host number takes a 0x hexadecimal value.
                                return s.scanner.identity.series == 27 && s.scanner.identity.identity[7] == 8 &&
                                       s.scanner.identity.hostNumber == 0xFFFF;
                              }},
                    ParseCase{"Texts",
                              {"--app-version", "V1", "--app-date", "D1", "--host-version", "V2", "--host-date", "D2"},
                              [](const SimSettings& s) {
                                return s.scanner.identity.applicationVersion == "V1" &&
                                       s.scanner.identity.hostDate == "D2";
                              }},
                    ParseCase{"Restarts",
                              {"--switch-restart", "10", "--erase-restart", "20", "--answer-control"},
                              [](const SimSettings& s) {
                                // Restart times are given as plain numbers, read as milliseconds.
                                return s.scanner.switchRestart == milliseconds(10) &&
                                       s.scanner.eraseRestart == milliseconds(20) && s.scanner.answerControl;
                              }},
                    ParseCase{"RefuseByName",
                              {"--refuse", "writeblock:3"},
                              [](const SimSettings& s) {
                                // "writeblock:3" matches the command name in lower case and sets
                                // nth 3. Count defaults to 1 and status to 0 when they are left
                                // out.
                                const RefuseFault& f = s.scanner.faults.refuse.at(0);
                                return f.command == Command::WriteBlock && f.nth == 3 && f.count == 1 && f.status == 0;
                              }},
                    ParseCase{"RefuseByCodeRepeated",
                              {"--refuse", "2:1:0:0x55", "--refuse", "ReadBlock:2"},
                              [](const SimSettings& s) {
                                // "2:1:0:0x55" names the command by its code (2 is SetAddress
                                // here), then nth 1, count 0 and status 0x55. A repeated --refuse
                                // appends a second fault, kept in command-line order.
                                const auto& r = s.scanner.faults.refuse;
                                return r.size() == 2 && r[0].command == Command::SetAddress && r[0].count == 0 &&
                                       r[0].status == 0x55 && r[1].command == Command::ReadBlock;
                              }},
                    ParseCase{"CorruptRead",
                              {"--corrupt-read", "4:255:0x80"},
                              [](const SimSettings& s) {
                                // The fields are nth:position:mask. Position 255 is the highest
                                // one accepted; the bad table shows 256 refused.
                                const CorruptReadFault& f = s.scanner.faults.corruptRead.at(0);
                                return f.nth == 4 && f.position == 255 && f.mask == 0x80;
                              }},
                    ParseCase{"Handshake",
                              {"--handshake-answer", "NO", "--bad-handshakes", "3"},
                              [](const SimSettings& s) {
                                return s.scanner.faults.handshakeAnswer == "NO" && s.scanner.faults.badHandshakes == 3;
                              }},
                    ParseCase{"LineFaults",
                              {"--silent-after", "9", "--split", "1:5", "--extra-byte", "2:0xAA", "--delay", "40:3",
                               "--hang-up-after", "7", "--trace"},
                              [](const SimSettings& s) {
                                const ScannerFaults& f = s.scanner.faults;
                                // "--split 1:5" gives 1-byte pieces with a 5 ms pause,
                                // "--extra-byte 2:0xAA" gives frame 2 and value 0xAA, and "--delay
                                // 40:3" gives 40 ms at frame 3.
                                return f.silentAfterFrames == 9u && f.splitPieceBytes == 1 &&
                                       f.splitPause == milliseconds(5) && f.extraByteFrame == 2u &&
                                       f.extraByteValue == 0xAA && f.replyDelay == milliseconds(40) &&
                                       f.replyDelayFrame == 3 && f.hangUpAfterFrames == 7u && s.trace;
                              }},
                    ParseCase{"Help", {"--help"}, [](const SimSettings& s) { return s.help; }}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// One refusal row: arguments that Parse must reject, and a piece of text its SimError message must
// contain.
struct BadCase {
  const char* name;
  Arguments arguments;
  const char* named;  // what the message must name
};

class SimCommandLineBad : public testing::TestWithParam<BadCase> {};

// Passes only when Parse throws a SimError whose message contains the named text. An accepted
// parse reaches FAIL, and any other exception type escapes the catch and fails the test too.
TEST_P(SimCommandLineBad, NamesTheOption) {
  try {
    SimCommandLine::Parse(GetParam().arguments);
    FAIL() << "accepted";
  } catch (const SimError& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().named), std::string::npos) << error.what();
  }
}

// These rows fix the wording of the messages: "needs PATH" for a missing value, "takes no value"
// for a flag given with "=", "0 to 255" for ranges, "16 hexadecimal digits" for the identity,
// "fields" for a short --refuse, and "mask" for a zero mask.
INSTANTIATE_TEST_SUITE_P(Table, SimCommandLineBad,
                         testing::Values(BadCase{"Unknown", {"--colour"}, "--colour"},
                                         BadCase{"MissingValue", {"--link"}, "--link needs PATH"},
                                         BadCase{"ValueOnFlag", {"--trace=1"}, "--trace takes no value"},
                                         BadCase{"NotANumber", {"--line-rate", "fast"}, "--line-rate"},
                                         BadCase{"SeriesTooBig", {"--series", "256"}, "0 to 255"},
                                         BadCase{"ShortIdentity", {"--identity", "0102"}, "16 hexadecimal digits"},
                                         BadCase{"NoSuchCommand", {"--refuse", "Format:1"}, "Format"},
                                         BadCase{"RefuseWithoutCount", {"--refuse", "SetAddress"}, "fields"},
                                         BadCase{"PositionBeyondBlock", {"--corrupt-read", "1:256"}, "0 to 255"},
                                         BadCase{"MaskZero", {"--corrupt-read", "1:0:0"}, "mask"},
                                         BadCase{"SplitWithoutPause", {"--split", "4"}, "--split"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace velmo
