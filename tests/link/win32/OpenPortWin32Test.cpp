// The Windows link without a line to talk to: port names, what the operator is
// told when a port does not open, and a monitor that must stop at once.
#include <gtest/gtest.h>

#include <algorithm>

#include "OpenFailure.h"
#include "Recorder.h"
#include "RQSerialPort.h"
#include "SystemText.h"

namespace velmo::test {
namespace {

// Names of COM plus digits, in any letter case, get the device-namespace prefix. Names already so
// prefixed, and names that are not COM plus digits ("COM", "COM1x", "NUL"), pass through
// unchanged.
TEST(DevicePathTest, ComNamesGoThroughTheDeviceNamespace) {
  struct Case {
    std::string name;
    std::wstring path;
  };
  const Case cases[] = {
      {"COM5", L"\\\\.\\COM5"}, {"COM12", L"\\\\.\\COM12"}, {"com7", L"\\\\.\\com7"}, {"\\\\.\\COM3", L"\\\\.\\COM3"},
      {"COM", L"COM"},          {"COM1x", L"COM1x"},        {"NUL", L"NUL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DevicePathOf(c.name), c.path);
  }
}

// For ERROR_ACCESS_DENIED (5) the text holds words beyond "(error 5)" and no line break. A code
// with no system text gives only its number, as 0x2FFFFFFF does with "(error 805306367)".
TEST(SystemTextTest, GivesTheSystemsWordsAndTheNumber) {
  const std::string text = win32::SystemText(ERROR_ACCESS_DENIED);
  EXPECT_NE(text.find("(error 5)"), std::string::npos) << text;
  EXPECT_GT(text.size(), std::string("(error 5)").size()) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  EXPECT_EQ(win32::SystemText(0x2FFFFFFF), "(error 805306367)");
  EXPECT_EQ(win32::Narrow(win32::Widen("C:\\升级\\端口")), "C:\\升级\\端口");
}

// The link is declared last, so it is built after the machine, speeds and recorder it is given,
// and destroyed before them.
class OpenPortTest : public ::testing::Test {
 protected:
  SpeedFactors speeds;
  SessionMachine machine;
  Recorder recorder;
  RQSerialPort link{machine, speeds, recorder.Sink()};
};

TEST_F(OpenPortTest, FailureSaysWhyInTheSystemsWords) {
  struct Case {
    std::string port;
    std::string reason;
  };
  const Case cases[] = {
      {"COM42", "No such port: COM42. " + win32::SystemText(ERROR_FILE_NOT_FOUND)},
      {"COM250", "No such port: COM250. " + win32::SystemText(ERROR_FILE_NOT_FOUND)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    // Both failed opens use the same link, so a failure must leave it able to try another port.
    const OpenResult failed = link.OpenPort(c.port, kNormalBaud);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.reason, c.reason);
  }
}

TEST(OpenFailureTest, NamesTheCauseAnOperatorCanActOn) {
  struct Case {
    DWORD error;
    std::string start;
  };
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, "No such port: COM9. "},
      {ERROR_ACCESS_DENIED, "The port is in use by another program, or access to it is denied. "},
      {ERROR_SHARING_VIOLATION, "The port is in use by another program, or access to it is denied. "},
      {ERROR_NOT_READY, "COM9: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const std::string reason = DescribeOpenFailure(c.error, "COM9");
    // rfind at position 0 tests for a prefix. ERROR_NOT_READY has no cause of its own, so its
    // reason begins with the bare port name.
    EXPECT_EQ(reason.rfind(c.start, 0), 0u) << reason;
    EXPECT_NE(reason.find(win32::SystemText(c.error)), std::string::npos) << reason;
    // The system's text once, its number the only bracket.
    EXPECT_EQ(std::ranges::count(reason, '('), 1) << reason;
  }
  EXPECT_EQ(WithSystemText(NotSerialText("COM1"), ERROR_INVALID_FUNCTION),
            "Not a serial port: COM1. " + win32::SystemText(ERROR_INVALID_FUNCTION));
}

TEST_F(OpenPortTest, MonitorWithoutAPortStopsAtOnceAndPostsNothing) {
  // With no port open, the monitor still starts and takes a send. Halting twice must be harmless,
  // and no note may reach the recorder.
  ASSERT_TRUE(link.StartMonitor(1));
  link.RequestSend(Frame{});
  link.HaltMonitor();
  link.HaltMonitor();  // nothing left to halt
  EXPECT_TRUE(recorder.Notes().empty());
}

}  // namespace
}  // namespace velmo::test
