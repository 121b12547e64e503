/*
 * Builds a fake sysfs tree and /dev folder inside a temporary folder so port listing can run
 * without hardware. Each Add method makes a device folder and links a class/tty entry to it,
 * mostly through AddTty, then adds a node under dev. Link and Write create missing parent folders,
 * so devices can be added in any order. All paths hang below root_, which comes from temp_; temp_
 * is declared first and so is constructed first.
 */
#include "SysfsFixture.h"

#include <fstream>

namespace velmo::test {
namespace fs = std::filesystem;

SysfsFixture::SysfsFixture() {
  fs::create_directories(Sys() / "class" / "tty");
  fs::create_directories(Sys() / "devices");
  fs::create_directories(Dev());
}

// Targets are stored relative to the link's folder. For example, a link at sys/class/tty/ttyS0 to
// sys/devices/pnp0/00:05/tty/ttyS0 holds "../../devices/pnp0/00:05/tty/ttyS0".
void SysfsFixture::Link(const fs::path& at, const fs::path& target) {
  fs::create_directories(at.parent_path());
  // An existing link keeps its first target. Without this return, create_directory_symlink would
  // throw on a path that already exists.
  if (fs::is_symlink(at)) return;  // ports of one device share its links
  fs::create_directory_symlink(fs::relative(target, at.parent_path()), at);
}

void SysfsFixture::Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  // Every attribute ends in a newline, as the test's own serial file does.
  std::ofstream(file) << text << "\n";
}

// Devices go under one fixed controller path as "1-<busPort>", so distinct busPort values give
// distinct devices. The product and manufacturer files are written only when non-empty, so the
// tests can check the fallbacks used when they are absent.
fs::path SysfsFixture::UsbDevice(int busPort, const std::string& product, const std::string& maker) {
  const fs::path device = Sys() / "devices/pci0000:00/0000:00:14.0/usb1" / ("1-" + std::to_string(busPort));
  Write(device / "idVendor", "1d6b");
  Write(device / "idProduct", "0042");
  if (!product.empty()) Write(device / "product", product);
  if (!maker.empty()) Write(device / "manufacturer", maker);
  return device;
}

// The class folder gets a device link back to ttyDevice and a dev attribute. The class/tty entry
// links to the class folder, and the node starts as a plain file.
void SysfsFixture::AddTty(const std::string& tty, const fs::path& ttyDevice, const fs::path& classDir) {
  fs::create_directories(classDir);
  Link(classDir / "device", ttyDevice);
  Write(classDir / "dev", "188:0");
  Link(Sys() / "class/tty" / tty, classDir);
  AddNode(tty);
}

// For busPort 1 and ttyUSB0, the tty ends up at .../usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0, and the
// driver link sits on the ttyUSB0 port folder.
void SysfsFixture::AddUsbAdapter(const std::string& tty, const std::string& product, const std::string& maker,
                                 int busPort) {
  const fs::path usb = UsbDevice(busPort, product, maker);
  const fs::path serialPort = usb / ("1-" + std::to_string(busPort) + ":1.0") / tty;
  Link(serialPort / "driver", Sys() / "bus/usb-serial/drivers/kd_uart");
  AddTty(tty, serialPort, serialPort / "tty" / tty);
}

void SysfsFixture::AddCdcAcm(const std::string& tty, const std::string& product, const std::string& maker,
                             int busPort) {
  // Unlike the adapter, the driver link sits on the interface itself, and the tty hangs directly
  // below it.
  const fs::path usb = UsbDevice(busPort, product, maker);
  const fs::path interface = usb / ("1-" + std::to_string(busPort) + ":1.0");
  Link(interface / "driver", Sys() / "bus/usb/drivers/cdc_acm");
  AddTty(tty, interface, interface / "tty" / tty);
}

void SysfsFixture::AddPlatformPort(const std::string& tty, const std::string& deviceDir, const std::string& driver,
                                   const std::string& uartType) {
  const fs::path device = Sys() / "devices" / deviceDir;
  fs::create_directories(device);
  // An empty driver leaves no driver link at all.
  if (!driver.empty()) Link(device / "driver", Sys() / "bus/platform/drivers" / driver);
  const fs::path classDir = device / "tty" / tty;
  AddTty(tty, device, classDir);
  // The type file is written after AddTty because classDir must exist first.
  if (!uartType.empty()) Write(classDir / "type", uartType);
}

void SysfsFixture::AddVirtual(const std::string& tty) {
  // Virtual ttys get neither a device link nor a dev attribute.
  const fs::path classDir = Sys() / "devices/virtual/tty" / tty;
  fs::create_directories(classDir);
  Link(Sys() / "class/tty" / tty, classDir);
  AddNode(tty);
}

void SysfsFixture::AddNode(const std::string& tty, const fs::path& target) {
  const fs::path node = Dev() / tty;
  std::error_code ec;
  // The error_code makes an absent node no error, so a node can be created or replaced alike.
  fs::remove(node, ec);
  if (target.empty()) {
    std::ofstream{node};
  } else {
    fs::create_symlink(target, node);
  }
}

// Removing a node that is not there returns false without throwing.
void SysfsFixture::RemoveNode(const std::string& tty) { fs::remove(Dev() / tty); }

}  // namespace velmo::test
