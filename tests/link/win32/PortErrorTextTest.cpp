// What a Win32 error code of a port call tells the operator: the system's own
// text for it, and which ending it leads to.
#include <gtest/gtest.h>

#include <map>
#include <system_error>

#include "OpenFailure.h"
#include "PortQuirks.h"
#include "SessionTexts.h"
#include "SystemErrorText.h"
#include "SystemMessages.h"
#include "Texts.h"

namespace velmo::test {
namespace {

enum class Ending { PortLost, WriteError, CannotOpen };
enum class Call { Open, Transfer };

struct Case {
  DWORD code;
  Call call;
  Ending ending;
  std::wstring windowsText;  // as FormatMessageW gives it on Windows 10 and 11
};

// The codes drivers and the system give for a port, each where it turns up.
const Case kCases[] = {
    {ERROR_FILE_NOT_FOUND, Call::Open, Ending::CannotOpen, L"The system cannot find the file specified.\r\n"},
    {ERROR_ACCESS_DENIED, Call::Open, Ending::CannotOpen, L"Access is denied.\r\n"},
    {ERROR_ACCESS_DENIED, Call::Transfer, Ending::PortLost, L"Access is denied.\r\n"},
    {ERROR_INVALID_HANDLE, Call::Transfer, Ending::PortLost, L"The handle is invalid.\r\n"},
    {ERROR_BAD_COMMAND, Call::Transfer, Ending::PortLost, L"The device does not recognize the command.\r\n"},
    {ERROR_GEN_FAILURE, Call::Transfer, Ending::PortLost, L"A device attached to the system is not functioning.\r\n"},
    {ERROR_DEV_NOT_EXIST, Call::Transfer, Ending::PortLost,
     L"The specified network resource or device is no longer available.\r\n"},
    {ERROR_DEV_NOT_EXIST, Call::Open, Ending::CannotOpen,
     L"The specified network resource or device is no longer available.\r\n"},
    {ERROR_SEM_TIMEOUT, Call::Transfer, Ending::WriteError, L"The semaphore timeout period has expired.\r\n"},
    {win32::kErrorNoSuchDevice, Call::Transfer, Ending::PortLost, L"A device which does not exist was specified.\r\n"},
    {win32::kErrorNoSuchDevice, Call::Open, Ending::CannotOpen, L"A device which does not exist was specified.\r\n"},
    {ERROR_OPERATION_ABORTED, Call::Transfer, Ending::PortLost,
     L"The I/O operation has been aborted because of either a thread exit or an application request.\r\n"},
    {ERROR_DEVICE_NOT_CONNECTED, Call::Transfer, Ending::PortLost, L"The device is not connected.\r\n"},
    {ERROR_DEVICE_REMOVED, Call::Transfer, Ending::PortLost, L"The device has been removed.\r\n"},
};

Ending EndingOf(DWORD code, Call call) {
  if (call == Call::Open) return Ending::CannotOpen;
  return win32::IsHangUpError(code) ? Ending::PortLost : Ending::WriteError;
}

// The text the operator reads for `code` at that ending.
std::string OperatorText(DWORD code, Ending ending) {
  switch (ending) {
    case Ending::PortLost: return texts::LinkLost(code);
    case Ending::WriteError: return std::string(texts::kComWriteError);
    case Ending::CannotOpen: return DescribeOpenFailure(code, "COM3");
  }
  return {};
}

TEST(PortErrorTextTest, EachCodeReadsAsTheSystemWordsItAndEndsTheSessionItsWay) {
  std::map<DWORD, std::wstring> windows;
  for (const Case& c : kCases) windows[c.code] = c.windowsText;
  const win32::MessageTable windowsTable = [&windows](DWORD code) { return windows[code]; };

  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(EndingOf(c.code, c.call), c.ending);
    const std::string expected =
        std::string(c.windowsText.begin(), c.windowsText.end() - 2) + " (error " + std::to_string(c.code) + ")";
    EXPECT_EQ(win32::ErrorTextFrom(windowsTable, c.code), expected);

    // Under any Windows (Wine too) the operator reads the system's own message,
    // never a C library's reading of the number as an errno value.
    const std::string shown = OperatorText(c.code, c.ending);
    if (c.ending == Ending::WriteError) continue;  // the box has the fixed text only
    EXPECT_NE(shown.find(SystemErrorText(c.code)), std::string::npos) << shown;
    const std::string errnoText = std::generic_category().message(static_cast<int>(c.code));
    EXPECT_EQ(shown.find(errnoText), std::string::npos) << shown;
  }
}

TEST(PortErrorTextTest, ACodeWithoutTextIsShownByItsNumber) {
  const win32::MessageTable empty = [](DWORD) { return std::wstring(); };
  EXPECT_EQ(win32::ErrorTextFrom(empty, 4242), "(error 4242)");
  EXPECT_EQ(texts::LinkLost(ERROR_DEV_NOT_EXIST).find("Unknown error"), std::string::npos);
}

}  // namespace
}  // namespace velmo::test
