/*
 * Tests Linux serial port listing, name completion and default-port choice against a fake sysfs
 * and /dev tree that SysfsFixture builds in a temporary folder. Each test builds a fresh fixture,
 * adds devices, then calls ListSerialPorts or FindDefaultPort with the fixture's sys and dev roots
 * and compares the PortInfo values it gets back. Holder and ExclusivePty act as another program
 * holding a port, one by an exclusive flock on a node and one by putting a pseudo-terminal's slave
 * in exclusive mode. The skip-busy and default-port tests use them to see which ports cannot be
 * opened.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "SerialPortList.h"
#include "SysfsFixture.h"

namespace velmo {
namespace {

using test::SysfsFixture;

// Expected devicePath values are built here, so they always match the fixture's dev folder.
std::string Node(const SysfsFixture& fx, const std::string& tty) { return (fx.Dev() / tty).string(); }

std::vector<PortInfo> List(const SysfsFixture& fx, bool skipBusy) {
  // The stale entry shows that ListSerialPorts clears its output before filling it, because any
  // leftover would appear as an extra element in every comparison below.
  std::vector<PortInfo> list{PortInfo{"stale", "stale", "", false, "", ""}};  // emptied first
  ListSerialPorts(list, skipBusy, fx.Sys(), fx.Dev());
  return list;
}

// A USB adapter, a CDC-ACM device, a PNP port with a UART, a ghost 8250 port,
// a port whose driver is unknown and a virtual console.
TEST(ListSerialPorts, DescribesEachKindOfPort) {
  SysfsFixture fx;
  fx.AddUsbAdapter("ttyUSB0", "KD-232 USB UART", "Kestrel Devices", 1);
  // The path is the one UsbDevice builds for busPort 1, so this serial attribute belongs to the
  // ttyUSB0 adapter and shows up as its serial number.
  std::ofstream(fx.Sys() / "devices/pci0000:00/0000:00:14.0/usb1/1-1/serial") << "KD4711\n";
  fx.AddCdcAcm("ttyACM0", "Scan Link", "", 2);
  fx.AddPlatformPort("ttyS0", "pnp0/00:05", "serial", "4");
  fx.AddPlatformPort("ttyS1", "platform/serial8250", "serial8250", "0");
  fx.AddPlatformPort("ttyS3", "platform/serial8250", "serial8250", "");  // no UART answers at a plain file
  fx.AddPlatformPort("ttyS5", "platform/odd-uart", "", "");
  fx.AddVirtual("tty0");

  // The expected order is by name. ttyS1 (uart type "0"), ttyS3 (no type) and the virtual tty0 are
  // left out. Only the two USB devices have usbDevice set. The adapter's description joins maker
  // and product, while its friendly name is the product followed by the tty in parentheses. ttyS5
  // has no driver and falls back to its tty name for both names.
  const std::vector<PortInfo> expected = {
      {Node(fx, "ttyACM0"), "ttyACM0", "Scan Link (ttyACM0)", true, "Scan Link", ""},
      {Node(fx, "ttyS0"), "ttyS0", "Communications Port (ttyS0)", false, "Communications Port", ""},
      {Node(fx, "ttyS5"), "ttyS5", "ttyS5", false, "ttyS5", ""},
      {Node(fx, "ttyUSB0"), "ttyUSB0", "KD-232 USB UART (ttyUSB0)", true, "Kestrel Devices KD-232 USB UART", "KD4711"},
  };
  EXPECT_EQ(List(fx, false), expected);
}

// Adapters are added in reverse name order, so insertion order cannot pass this test. Digit runs
// compare as numbers, which puts ttyUSB2 before ttyUSB10 where a plain string compare would not.
// ttyS1 leads because "S" sorts before "U".
TEST(ListSerialPorts, OrdersByNameWithNumbersAsNumbers) {
  SysfsFixture fx;
  fx.AddUsbAdapter("ttyUSB10", "B", "", 1);
  fx.AddUsbAdapter("ttyUSB2", "A", "", 2);
  fx.AddPlatformPort("ttyS1", "pnp0/00:06", "serial", "4");
  std::vector<std::string> names;
  for (const PortInfo& port : List(fx, false)) names.push_back(port.portName);
  EXPECT_EQ(names, (std::vector<std::string>{"ttyS1", "ttyUSB2", "ttyUSB10"}));
}

// The rows expect a trailing "(COM1)" to be cut from the description only when text comes before
// it and nothing after. With no product the friendly name is "USB Serial Port", and the
// description takes the maker if there is one. The last row expects the product alone as
// description, where the first test's adapter got maker and product joined.
TEST(ListSerialPorts, NamesFromTheUsbStrings) {
  struct Case {
    std::string product, maker, friendlyName, description;
  };
  const Case cases[] = {
      {"Communications Port (COM1)", "", "Communications Port (COM1) (ttyUSB0)", "Communications Port"},
      {"Port (COM1) spare", "", "Port (COM1) spare (ttyUSB0)", "Port (COM1) spare"},
      {"(COM1)", "", "(COM1) (ttyUSB0)", "(COM1)"},
      {"", "", "USB Serial Port (ttyUSB0)", "USB Serial Port"},
      {"", "Kestrel Devices", "USB Serial Port (ttyUSB0)", "Kestrel Devices"},
      {"Kestrel Link", "Kestrel", "Kestrel Link (ttyUSB0)", "Kestrel Link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("product \"" + c.product + "\", maker \"" + c.maker + "\"");
    // Each row gets its own fixture, so every row has exactly one port.
    SysfsFixture fx;
    fx.AddUsbAdapter("ttyUSB0", c.product, c.maker, 1);
    const auto list = List(fx, false);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].friendlyName, c.friendlyName);
    EXPECT_EQ(list[0].description, c.description);
  }
}

// CompletePortNames is checked directly with the same rules. An empty friendly name falls back to
// the port name for both names. A description that is already set is kept but loses its trailing
// parenthesised part, so "Own (text)" becomes "Own".
TEST(CompletePortNames, FillsAndCutsAsTheListDoes) {
  struct Case {
    PortInfo in;
    std::string friendlyName, description;
  };
  const Case cases[] = {
      {{"", "COM1", "", false, "", ""}, "COM1", "COM1"},
      {{"", "COM1", "Communications Port (COM1)", false, "", ""}, "Communications Port (COM1)", "Communications Port"},
      {{"", "COM1", "Port (COM1) spare", false, "", ""}, "Port (COM1) spare", "Port (COM1) spare"},
      {{"", "COM1", "(COM1)", false, "", ""}, "(COM1)", "(COM1)"},
      {{"", "COM1", "Port", false, "Own (text)", ""}, "Port", "Own"},
  };
  for (const Case& c : cases) {
    PortInfo port = c.in;
    CompletePortNames(port);
    EXPECT_EQ(port.friendlyName, c.friendlyName);
    EXPECT_EQ(port.description, c.description);
  }
}

// Holds a port the way another program would.
class Holder {
 public:
  // O_NOCTTY keeps the node from becoming the test's controlling terminal and O_NONBLOCK keeps the
  // open from waiting. The exclusive non-blocking flock then marks the node as held.
  explicit Holder(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  // Closing the descriptor releases the flock. AHeldAdapterGivesWayToTheNext relies on this to see
  // the first adapter free again.
  ~Holder() { ::close(fd_); }

 private:
  int fd_;
};

// A pseudo-terminal whose slave is in exclusive mode, as an open port is.
class ExclusivePty {
 public:
  // The slave is opened by its ptsname path and stays open until destruction, so the fixture node
  // can link to a live terminal.
  ExclusivePty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    ::grantpt(master_);
    ::unlockpt(master_);
    path_ = ::ptsname(master_);
    slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave_, 0);
  }
  ~ExclusivePty() {
    ::close(slave_);
    ::close(master_);
  }
  // After TIOCEXCL, further opens of the slave fail with EBUSY except for a privileged process.
  // This is how an open port looks to the listing.
  void SetExclusive() { EXPECT_EQ(::ioctl(slave_, TIOCEXCL), 0); }
  const std::string& Path() const { return path_; }

 private:
  int master_ = -1, slave_ = -1;
  std::string path_;
};

// Each of the five adapters is in a different state. ttyUSB0 is flocked, ttyUSB1 has no node,
// ttyUSB2 links to an exclusive pty, ttyUSB3 links to a free pty and ttyUSB4 is a plain file. With
// skipBusy only the last two remain. Without it all five are listed, including the one with no
// node.
TEST(ListSerialPorts, SkipBusyDropsPortsThatCannotBeOpened) {
  SysfsFixture fx;
  fx.AddUsbAdapter("ttyUSB0", "Locked", "", 1);
  fx.AddUsbAdapter("ttyUSB1", "Missing", "", 2);
  fx.AddUsbAdapter("ttyUSB2", "Exclusive", "", 3);
  fx.AddUsbAdapter("ttyUSB3", "Free pty", "", 4);
  fx.AddUsbAdapter("ttyUSB4", "Free file", "", 5);
  fx.RemoveNode("ttyUSB1");
  ExclusivePty exclusive, free;
  exclusive.SetExclusive();
  // AddNode replaces the plain-file node with a symlink to the pty slave, so an open of ttyUSB2
  // reaches the real terminal.
  fx.AddNode("ttyUSB2", exclusive.Path());
  fx.AddNode("ttyUSB3", free.Path());
  // The holder lives to the end of the test and covers both listings.
  Holder holder(Node(fx, "ttyUSB0"));

  const auto names = [](const std::vector<PortInfo>& list) {
    std::vector<std::string> out;
    for (const PortInfo& port : list) out.push_back(port.portName);
    return out;
  };
  EXPECT_EQ(names(List(fx, true)), (std::vector<std::string>{"ttyUSB3", "ttyUSB4"}));
  EXPECT_EQ(names(List(fx, false)), (std::vector<std::string>{"ttyUSB0", "ttyUSB1", "ttyUSB2", "ttyUSB3", "ttyUSB4"}));
}

// The fixture creates sys/class/tty, but nothing exists below "absent". The PortError message must
// name the class/tty path it failed to read.
TEST(ListSerialPorts, AnUnreadableTreeRaisesAnErrorWithItsPath) {
  SysfsFixture fx;
  std::vector<PortInfo> list;
  try {
    ListSerialPorts(list, false, fx.Sys() / "absent", fx.Dev());
    FAIL() << "no error raised";
  } catch (const PortError& error) {
    EXPECT_NE(std::string(error.what()).find("absent/class/tty"), std::string::npos) << error.what();
  }
}

// Each row builds a fresh fixture with its own lambda. No platform port is ever chosen, even one
// whose device path contains a lower-case "usb". A CDC-ACM device counts as USB. Of two adapters,
// the first in name order wins, not the first added. An adapter with no node is skipped.
TEST(FindDefaultPort, TakesTheFirstUsbPortThatOpens) {
  struct Case {
    const char* what;
    void (*build)(SysfsFixture&);
    const char* expected;  // port name, or nullptr for no default
  };
  const Case cases[] = {
      {"no ports at all", [](SysfsFixture&) {}, nullptr},
      {"an on-board port alone is never chosen",
       [](SysfsFixture& fx) { fx.AddPlatformPort("ttyS0", "pnp0/00:05", "serial", "4"); }, nullptr},
      {"a lower-case usb in a platform device's path does not count",
       [](SysfsFixture& fx) { fx.AddPlatformPort("ttyS2", "platform/usb-uart.0", "usb-uart", "4"); }, nullptr},
      {"a CDC-ACM device is a USB port",
       [](SysfsFixture& fx) {
         fx.AddPlatformPort("ttyS0", "pnp0/00:05", "serial", "4");
         fx.AddCdcAcm("ttyACM0", "Scan Link", "", 1);
       },
       "ttyACM0"},
      {"of two adapters the first listed",
       [](SysfsFixture& fx) {
         fx.AddUsbAdapter("ttyUSB1", "Second", "", 1);
         fx.AddUsbAdapter("ttyUSB0", "First", "", 2);
       },
       "ttyUSB0"},
      {"an adapter without a node is passed over",
       [](SysfsFixture& fx) {
         fx.AddUsbAdapter("ttyUSB0", "First", "", 1);
         fx.AddUsbAdapter("ttyUSB1", "Second", "", 2);
         fx.RemoveNode("ttyUSB0");
       },
       "ttyUSB1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SysfsFixture fx;
    c.build(fx);
    const auto port = FindDefaultPort(fx.Sys(), fx.Dev());
    if (c.expected == nullptr) {
      // gtest streams the message only when the expectation fails, which is when port holds a
      // value, so port is dereferenced only then.
      EXPECT_FALSE(port.has_value()) << port->portName;
    } else {
      ASSERT_TRUE(port.has_value());
      EXPECT_EQ(port->portName, c.expected);
      EXPECT_EQ(port->devicePath, Node(fx, c.expected));
    }
  }
}

// Holding ttyUSB0 moves the default to ttyUSB1, and holding both leaves no default. Once the block
// closes both holders, ttyUSB0 is the default again.
TEST(FindDefaultPort, AHeldAdapterGivesWayToTheNext) {
  SysfsFixture fx;
  fx.AddUsbAdapter("ttyUSB0", "First", "", 1);
  fx.AddUsbAdapter("ttyUSB1", "Second", "", 2);
  {
    Holder holder(Node(fx, "ttyUSB0"));
    const auto port = FindDefaultPort(fx.Sys(), fx.Dev());
    ASSERT_TRUE(port.has_value());
    EXPECT_EQ(port->portName, "ttyUSB1");
    Holder second(Node(fx, "ttyUSB1"));
    EXPECT_FALSE(FindDefaultPort(fx.Sys(), fx.Dev()).has_value());
  }
  EXPECT_EQ(FindDefaultPort(fx.Sys(), fx.Dev())->portName, "ttyUSB0");
}

// ListSerialPorts throws for a missing tree, but FindDefaultPort gives an empty result instead.
TEST(FindDefaultPort, AFailedWalkGivesNoDefault) {
  SysfsFixture fx;
  EXPECT_FALSE(FindDefaultPort(fx.Sys() / "absent", fx.Dev()).has_value());
}

}  // namespace
}  // namespace velmo
