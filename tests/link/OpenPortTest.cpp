// Opening the port: what the operator is told when it does not open, and that
// a failed open leaves the link ready for the next one.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <thread>

#include "OpenFailure.h"
#include "PtyPeer.h"
#include "Recorder.h"
#include "RQSerialPort.h"
#include "TempDir.h"

namespace velmo::test {
namespace {

class OpenPortTest : public ::testing::Test {
 protected:
  SpeedFactors speeds;
  SessionMachine machine;
  Recorder recorder;
  PtyPeer peer;
  RQSerialPort link{machine, speeds, recorder.Sink()};
};

TEST_F(OpenPortTest, FailureSaysWhyAndTheNextOpenSucceeds) {
  struct Case {
    std::string path;
    int baud;
    std::string reason;
  };
  const Case cases[] = {
      {"/dev/velmo-no-such-port", kNormalBaud, "No such device: /dev/velmo-no-such-port"},
      {"/dev/null", kNormalBaud, "Not a serial port: /dev/null"},
      {peer.Path(), 12345, "The bit rate 12345 is not supported by this port"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    OpenResult failed = link.OpenPort(c.path, c.baud);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.reason, c.reason);
    OpenResult opened = link.OpenPort(peer.Path(), kQuickBaud);
    EXPECT_TRUE(opened.ok) << opened.reason;
    EXPECT_TRUE(opened.reason.empty());
  }
}

TEST_F(OpenPortTest, LineIsRaw8N1AtTheChosenRate) {
  struct Case {
    int baud;
    speed_t speed;
  };
  // A fresh pseudo-terminal starts cooked at 38400: every setting below is the open's doing.
  for (const Case c : {Case{kNormalBaud, B19200}, Case{kQuickBaud, B115200}}) {
    SCOPED_TRACE(c.baud);
    OpenResult opened = link.OpenPort(peer.Path(), c.baud);
    ASSERT_TRUE(opened.ok) << opened.reason;
    EXPECT_TRUE(opened.reason.empty());  // no low-latency mode on a pseudo-terminal, and nothing said about it
    const termios line = peer.LineSettings();
    EXPECT_EQ(cfgetispeed(&line), c.speed);
    EXPECT_EQ(cfgetospeed(&line), c.speed);
    EXPECT_EQ(line.c_cflag & CSIZE, tcflag_t{CS8});
    EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(line.c_cflag & (CREAD | CLOCAL), tcflag_t{CREAD | CLOCAL});
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | INPCK | BRKINT | PARMRK), 0u);
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
    link.ClosePort();
  }
}

// Runs `work` on a thread of its own whose effective user is `nobody`. The raw
// system call changes that one thread's credentials; the C library's wrapper
// would change the whole process's.
template <typename Work>
bool AsOrdinaryUser(Work work) {
  constexpr long kNobody = 65534;
  bool played = false;
  std::thread([&] {
    if (syscall(SYS_setresuid, -1L, kNobody, -1L) != 0) return;
    played = true;
    work();
    syscall(SYS_setresuid, -1L, 0L, -1L);
  }).join();
  return played;
}

TEST_F(OpenPortTest, OrdinaryUserIsToldWhatKeepsThemOut) {
  const group* dialout = getgrnam("dialout");
  if (geteuid() != 0 || !dialout) GTEST_SKIP() << "needs root and a dialout group to play an ordinary user";
  struct Case {
    const char* name;
    mode_t mode;
    bool heldByTheLink;
    std::string reason;  // the start of it
  };
  const Case cases[] = {
      {"the group may use it", 0660, false, "Permission denied: add your user to the group 'dialout' and log in again"},
      {"only its owner may use it", 0600, false, "Permission denied"},
      // Anyone may open it, but the link holds it: the exclusive mode keeps a plain open out.
      {"anyone may use it", 0666, true, "The port is in use by another program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(chown(peer.Path().c_str(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(chmod(peer.Path().c_str(), c.mode), 0);
    if (c.heldByTheLink) {
      ASSERT_TRUE(link.OpenPort(peer.Path(), kNormalBaud).ok);
    }
    RQSerialPort other(machine, speeds, recorder.Sink());
    OpenResult result;
    ASSERT_TRUE(AsOrdinaryUser([&] { result = other.OpenPort(peer.Path(), kNormalBaud); }))
        << "this system would not let a thread play another user";
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason.substr(0, c.reason.size()), c.reason) << result.reason;
    if (!c.heldByTheLink) {
      EXPECT_EQ(result.reason, c.reason);
    }
    link.ClosePort();
  }
}

// A terminal program takes no lock; the exclusive mode alone keeps it out, and
// closing the port lets it in again.
TEST_F(OpenPortTest, HeldPortKeepsOutProgramsThatTakeNoLock) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play an ordinary user";
  ASSERT_EQ(chmod(peer.Path().c_str(), 0666), 0);
  const auto plainOpen = [&] {
    int error = 0;
    EXPECT_TRUE(AsOrdinaryUser([&] {
      const int fd = open(peer.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      error = fd < 0 ? errno : 0;
      if (fd >= 0) close(fd);
    }));
    return error;
  };
  ASSERT_TRUE(link.OpenPort(peer.Path(), kNormalBaud).ok);
  EXPECT_EQ(plainOpen(), EBUSY);
  link.ClosePort();
  EXPECT_EQ(plainOpen(), 0);
}

// Here the holder is the process that also serves the line, which is never named.
TEST_F(OpenPortTest, BusyPortIsFreeAgainOnceClosed) {
  ASSERT_TRUE(link.OpenPort(peer.Path(), kNormalBaud).ok);
  RQSerialPort second(machine, speeds, recorder.Sink());
  OpenResult busy = second.OpenPort(peer.Path(), kNormalBaud);
  EXPECT_FALSE(busy.ok);
  EXPECT_NE(busy.reason.find("The port is in use by another program"), std::string::npos) << busy.reason;

  link.ClosePort();
  EXPECT_TRUE(second.OpenPort(peer.Path(), kNormalBaud).ok);
}

TEST(OpenFailureText, NamesTheCauseAndTheRemedy) {
  EXPECT_EQ(BusyText({{"ModemManager", 812}}),
            "The port is in use by another program: held by ModemManager (process 812)");
  EXPECT_EQ(BusyText({{"velmo-cli", 200}, {"minicom", 300}}),
            "The port is in use by another program: held by velmo-cli (process 200), minicom (process 300)");
  EXPECT_EQ(BusyText({}), "The port is in use by another program");
  EXPECT_EQ(PermissionText("dialout"), "Permission denied: add your user to the group 'dialout' and log in again");
  EXPECT_EQ(PermissionText(""), "Permission denied");
}

// A small process table: a holder is found through a link to the device, also
// when the device is named by another link; on a pseudo-terminal the process
// that serves the line (it holds the master side) is not a holder of the port.
TEST(FindPortHolders, NamesEveryProcessWithThePortOpenButTheLineServer) {
  namespace fs = std::filesystem;
  const TempDir temp;
  const fs::path root = temp.Path();
  const fs::path device = root / "ttyUSB0";
  const fs::path byId = root / "usb-Adapter-if00";
  const std::string pty = "/dev/pts/987654";  // never a real terminal's number
  std::ofstream(device).put('\0');
  fs::create_symlink(device, byId);
  const auto process = [&](const std::string& pid, const std::string& name, const std::vector<fs::path>& open,
                           const std::string& ttyIndex = "") {
    fs::create_directories(root / pid / "fd");
    fs::create_directories(root / pid / "fdinfo");
    std::ofstream(root / pid / "comm") << name << "\n";
    for (std::size_t fd = 0; fd < open.size(); ++fd) {
      fs::create_symlink(open[fd], root / pid / "fd" / std::to_string(fd + 3));
      std::ofstream(root / pid / "fdinfo" / std::to_string(fd + 3))
          << "pos:\t0\nflags:\t02\n"
          << (open[fd] == "/dev/ptmx" ? "tty-index:\t" + ttyIndex + "\n" : "");
    }
  };
  process("77", "editor", {root / "notes.txt"});
  process("100", "velmo-sim", {"/dev/ptmx", pty}, "987654");
  process("150", "terminal", {"/dev/ptmx"}, "9876540");  // serves another terminal
  process("300", "minicom", {pty});
  process("200", "velmo-cli", {pty});
  process("812", "ModemManager", {device});

  struct Case {
    std::string port;
    std::vector<long> holders;
  };
  const Case cases[] = {
      {byId.string(), {812}},
      {pty, {200, 300}},
      {(root / "notes-missing").string(), {}},
  };
  for (const Case& c : cases) {
    std::vector<long> found;
    for (const DeviceHolder& holder : FindPortHolders(c.port, root.string())) found.push_back(holder.pid);
    EXPECT_EQ(found, c.holders) << c.port;
  }
  const std::vector<DeviceHolder> all = FindDeviceHolders(pty, root.string());
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].name, "velmo-sim");
  EXPECT_TRUE(all[0].servesLine);
}

}  // namespace
}  // namespace velmo::test
