// What velmo-cli writes on its standard output: the document table within 80
// columns, and output that could not be written reported as a failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "CapturedStream.h"
#include "Cli.h"
#include "DisplayText.h"
#include "DocumentBuilder.h"
#include "PatternBytes.h"
#include "SystemTraits.h"
#include "TempDir.h"
#include "TextWidth.h"

namespace velmo::cli {
namespace {

// Runs the CLI in-process with the given streams, so a test can capture output or hand it an
// unwritable file.
int RunWith(std::vector<std::string_view> args, std::FILE* out, std::FILE* err) {
  return RunCli(args, CliStreams{out, err});
}

class CliOutputTest : public testing::Test {
 protected:
  void SetUp() override {
    // Three modules test the table: a name that fits, an ASCII name too long for its column, and a
    // name of multi-byte wide characters that also overflows.
    DocumentBuilder builder;
    builder.SetKind(DocumentKind::Host).SetDate("2025.01.31").SetVersion("H2.40");
    builder.Add({0x0101, "HOST PROGRAM", PatternBytes(600, 1)});
    builder.Add({0x0102, "A module name far longer than any column of the table would hold", PatternBytes(300, 2)});
    builder.Add({0x0103,
                 "\xE5\x8F\x91\xE5\x8A\xA8\xE6\x9C\xBA\xE7\xB3\xBB\xE7\xBB\x9F\xE7\xA8\x8B\xE5\xBA\x8F"
                 "\xE5\x8F\x91\xE5\x8A\xA8\xE6\x9C\xBA\xE7\xB3\xBB\xE7\xBB\x9F\xE7\xA8\x8B\xE5\xBA\x8F",
                 PatternBytes(200, 3)});
    ASSERT_TRUE(builder.WriteTo(document));
  }

  test::TempDir temp;
  // Depends on temp being declared first, so the path exists when this member is initialized.
  const std::string document = (temp.Path() / "HOST.BIN").string();
};

TEST_F(CliOutputTest, InfoRowsFitEightyColumns) {
  CapturedStream out, err;
  ASSERT_EQ(RunWith({"info", document}, out.File(), err.File()), 0) << err.Text();
  std::istringstream lines(out.Text());
  std::size_t rows = 0;
  // Each row is measured in display columns rather than bytes, since wide characters take two
  // columns each.
  for (std::string line; std::getline(lines, line); ++rows) EXPECT_LE(DisplayWidth(line), 80u) << line;
  EXPECT_GT(rows, 10u);
  const std::string text = out.Text();
  EXPECT_NE(text.find("Name\n"), std::string::npos) << text;
  EXPECT_NE(text.find("HOST PROGRAM\n"), std::string::npos) << "a name that fits is whole";
  // An ASCII name too long for its column is shortened and ends in "...".
  EXPECT_NE(text.find("A module name far ...\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\xE5\x8F\x91\xE5\x8A\xA8\xE6\x9C\xBA\xE7\xB3\xBB\xE7\xBB\x9F\xE7\xA8\x8B\xE5\xBA\x8F"
                      "\xE5\x8F\x91\xE5\x8A\xA8...\n"),
            std::string::npos)
      << "a wide name is cut between characters";
  // Cutting inside a multi-byte sequence would leave invalid UTF-8, so validity confirms the cut
  // falls between characters.
  EXPECT_TRUE(IsValidUtf8(text));
}

TEST_F(CliOutputTest, InfoAndPortsWithJsonGiveOneObject) {
  CapturedStream out, err;
  ASSERT_EQ(RunWith({"info", document, "--json"}, out.File(), err.File()), 0) << err.Text();
  const std::string text = out.Text();
  ASSERT_TRUE(text.ends_with("}\n")) << text;
  // The only newline is the final one, so the whole object sits on one line.
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line";
  const nlohmann::json info = nlohmann::json::parse(text);
  EXPECT_EQ(info["document"], document);
  EXPECT_EQ(info["kind"], "host");
  EXPECT_EQ(info["version"], "H2.40");
  ASSERT_EQ(info["modules"].size(), 3u);
  // Names whole, whatever a table would have cut.
  EXPECT_EQ(info["modules"][1]["name"], "A module name far longer than any column of the table would hold");
  EXPECT_EQ(info["modules"][2]["length"], 200);

  const std::filesystem::path noPorts = temp.Path() / "sys";
  // An empty class/tty tree gives a sysfs root with no serial devices; the same directory is used
  // as the device root.
  std::filesystem::create_directories(noPorts / "class" / "tty");
  CapturedStream portsOut, portsErr;
  ASSERT_EQ(RunWith({"ports", "--json", "--sysfs-root", noPorts.string(), "--dev-root", noPorts.string()},
                    portsOut.File(), portsErr.File()),
            0)
      << portsErr.Text();
  // An empty tree here; under Wine the system's own COM ports may be listed.
  const nlohmann::json ports = nlohmann::json::parse(portsOut.Text());
  ASSERT_TRUE(ports["ports"].is_array()) << ports;
  EXPECT_TRUE(ports["default"].is_null() || ports["default"].is_string()) << ports;
  for (const nlohmann::json& port : ports["ports"]) {
    // Every listed port must carry all six fields, even when a value is empty.
    for (const char* field : {"path", "name", "description", "usb", "usb_serial", "default"}) {
      EXPECT_TRUE(port.contains(field)) << field << " in " << port;
    }
  }

  // A refusal stays a sentence on stderr; stdout gets nothing a script could take for a document.
  CapturedStream missingOut, missingErr;
  // Status 3 marks a refused document, and stdout stays empty so nothing there can be parsed as a
  // result.
  EXPECT_EQ(RunWith({"info", (temp.Path() / "NONE.BIN").string(), "--json"}, missingOut.File(), missingErr.File()), 3);
  EXPECT_EQ(missingOut.Text(), "");
  EXPECT_NE(missingErr.Text(), "");
}

TEST_F(CliOutputTest, OutputThatCannotBeWrittenIsAFailure) {
  // Writes to /dev/full fail with "no space left on device", which makes every command's stdout
  // fail.
  std::FILE* full = std::fopen("/dev/full", "w");
  if (!full) GTEST_SKIP() << "no /dev/full here";
  const std::filesystem::path noPorts = temp.Path() / "sys";
  std::filesystem::create_directories(noPorts / "class" / "tty");
  const std::string noPortsText = noPorts.string();
  const std::vector<std::vector<std::string_view>> commands = {
      {"info", document},
      {"--help"},
      {"ports", "--sysfs-root", noPortsText, "--dev-root", noPortsText},
  };
  for (const auto& args : commands) {
    CapturedStream err;
    EXPECT_EQ(RunWith(args, full, err.File()), 1) << args[0];
    // The wording depends on whether this platform reports the reason for the failed write.
    const std::string expected = test::kFullDeviceGivesTheReason
                                     ? "velmo-cli: the output could not be written: No space left on device"
                                     : "velmo-cli: the output could not be written";
    EXPECT_NE(err.Text().find(expected), std::string::npos) << args[0] << ": " << err.Text();
    // The error indicator on a FILE stays set, so it is cleared before the same stream is reused
    // for the next command.
    std::clearerr(full);
  }
  std::fclose(full);
}

}  // namespace
}  // namespace velmo::cli
