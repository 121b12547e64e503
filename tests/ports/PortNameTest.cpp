// The spellings of one port, on the system the suite runs on. The links of the
// Linux rows lead to device nodes that do not exist: the names alone decide.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PortName.h"
#include "TempDir.h"

namespace velmo::test {
namespace {

enum class System { Linux, Windows };
#ifdef _WIN32
constexpr System kThisSystem = System::Windows;
#else
constexpr System kThisSystem = System::Linux;
#endif

struct Case {
  System system;
  const char* a;
  const char* b;  // "@" stands for the test's own folder
  bool same;
};

constexpr Case kCases[] = {
    {System::Windows, "COM3", "COM3", true},
    {System::Windows, "COM3", "com3", true},
    {System::Windows, "COM3", "\\\\.\\COM3", true},
    {System::Windows, "\\\\.\\com12", "COM12", true},
    {System::Windows, "COM3", "COM30", false},
    {System::Windows, "COM3", "COM4", false},
    {System::Windows, "\\\\.\\COM3", "\\\\.\\COM4", false},
    {System::Windows, "\\\\?\\usb#vid_0403&pid_6001#a1#{86e0d1e0}", "\\\\?\\USB#VID_0403&PID_6001#A1#{86E0D1E0}", true},

    {System::Linux, "/dev/ttyUSB0", "/dev/ttyUSB0", true},
    {System::Linux, "/dev/ttyUSB0", "/dev/ttyUSB1", false},
    {System::Linux, "/dev/./ttyUSB0", "/dev/ttyUSB0", true},
    {System::Linux, "/dev/ttyusb0", "/dev/ttyUSB0", false},                          // Linux names are not case-blind
    {System::Linux, "@/serial/by-id/usb-Adapter_A1-if00-port0", "@/ttyUSB0", true},  // relative link
    {System::Linux, "@/ttyUSB0", "@/serial/by-id/usb-Adapter_A1-if00-port0", true},
    {System::Linux, "@/serial/by-path/pci-usb-0:1", "@/ttyUSB0", true},  // a link to a link
    {System::Linux, "@/serial/by-id/usb-Other_B2-if00-port0", "@/ttyUSB0", false},
    {System::Linux, "@/scanner", "@/ttyACM0", true},  // absolute link
    {System::Linux, "@/loop-a", "@/ttyUSB0", false},  // a loop of links ends
    {System::Linux, "@/loop-a", "@/loop-a", true},
};

class PortNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kThisSystem != System::Linux) return;
    namespace fs = std::filesystem;
    const fs::path& dir = temp.Path();
    fs::create_directories(dir / "serial/by-id");
    fs::create_directories(dir / "serial/by-path");
    fs::create_symlink("../../ttyUSB0", dir / "serial/by-id/usb-Adapter_A1-if00-port0");
    fs::create_symlink("../../ttyUSB1", dir / "serial/by-id/usb-Other_B2-if00-port0");
    fs::create_symlink("../by-id/usb-Adapter_A1-if00-port0", dir / "serial/by-path/pci-usb-0:1");
    fs::create_symlink(dir / "ttyACM0", dir / "scanner");
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
  }

  std::string Resolve(const char* name) const {
    std::string text = name;
    if (text.starts_with('@')) text.replace(0, 1, temp.Path().string());
    return text;
  }

  TempDir temp;
};

TEST_F(PortNameTest, SpellingsOfOnePortAreTheSamePort) {
  for (const Case& c : kCases) {
    if (c.system != kThisSystem) continue;
    const std::string a = Resolve(c.a), b = Resolve(c.b);
    SCOPED_TRACE(a + " / " + b);
    EXPECT_EQ(SamePort(a, b), c.same);
    EXPECT_EQ(SamePort(b, a), c.same);
  }
}

}  // namespace
}  // namespace velmo::test
