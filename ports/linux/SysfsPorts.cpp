// Linux: the ports are the entries of <sysfs>/class/tty that belong to a device.
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

#include "PortDiscovery.h"
#include "PortError.h"

namespace velmo::ports {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kUsbFallbackName = "USB Serial Port";

// Drivers whose name says little to a technician.
struct DriverName {
  std::string_view driver;
  std::string_view shown;
};
constexpr DriverName kDriverNames[] = {
    {"serial8250", "Communications Port"},
    {"serial", "Communications Port"},  // 8250 ports found through PNP
    {"dw-apb-uart", "Communications Port"},
};

// The first line of a sysfs attribute, trimmed; empty when missing.
std::string ReadAttribute(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  line.erase(line.begin(), std::find_if(line.begin(), line.end(), notSpace));
  line.erase(std::find_if(line.rbegin(), line.rend(), notSpace).base(), line.end());
  return line;
}

std::string DriverOf(const fs::path& device) {
  std::error_code ec;
  const fs::path link = fs::read_symlink(device / "driver", ec);
  return ec ? std::string{} : link.filename().string();
}

// The USB device directory above `device`: the one that holds idVendor.
std::optional<fs::path> UsbDeviceAbove(fs::path device, const fs::path& sysfsRoot) {
  std::error_code ec;
  while (!device.empty() && device != sysfsRoot && device != device.root_path()) {
    if (fs::is_regular_file(device / "idVendor", ec) && fs::is_regular_file(device / "idProduct", ec)) return device;
    device = device.parent_path();
  }
  return std::nullopt;
}

// 8250 ports are registered whether or not a UART answers at their address.
bool IsGhost8250(const fs::path& ttyDir, const std::string& driver, const std::string& devicePath) {
  const std::string type = ReadAttribute(ttyDir / "type");
  if (!type.empty()) return type == "0";  // PORT_UNKNOWN: no UART found
  if (driver != "serial8250") return false;
  // Older kernels lack the attribute: ask the driver.
  const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return true;
  serial_struct info{};
  const bool real = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
  ::close(fd);
  return !real;
}

// `sysfsRoot` is resolved already, as the device paths it is compared with are.
std::optional<PortInfo> DescribeTty(const fs::directory_entry& entry, const fs::path& sysfsRoot,
                                    const fs::path& devRoot) {
  std::error_code ec;
  const fs::path ttyDir = entry.path();
  const std::string name = ttyDir.filename().string();
  // Virtual terminals, pseudo-terminals and the console have no device.
  const fs::path device = fs::canonical(ttyDir / "device", ec);
  if (ec) return std::nullopt;

  PortInfo port;
  port.portName = name;
  port.devicePath = (devRoot / name).string();
  const std::string driver = DriverOf(device);
  if (IsGhost8250(ttyDir, driver, port.devicePath)) return std::nullopt;

  if (const auto usb = UsbDeviceAbove(device, sysfsRoot)) {
    port.usbDevice = true;
    const std::string product = ReadAttribute(*usb / "product");
    const std::string maker = ReadAttribute(*usb / "manufacturer");
    port.serialNumber = ReadAttribute(*usb / "serial");
    port.friendlyName = (product.empty() ? std::string(kUsbFallbackName) : product) + " (" + name + ")";
    if (maker.empty() || product.starts_with(maker)) {
      port.description = product;
    } else {
      port.description = product.empty() ? maker : maker + " " + product;
    }
  } else if (!driver.empty()) {
    const auto known = std::find_if(std::begin(kDriverNames), std::end(kDriverNames),
                                    [&](const DriverName& d) { return d.driver == driver; });
    const std::string shown = known != std::end(kDriverNames) ? std::string(known->shown) : driver;
    port.friendlyName = shown + " (" + name + ")";
  }
  return port;
}

}  // namespace

std::vector<PortInfo> DiscoverPorts(const fs::path& sysfsRoot, const fs::path& devRoot) {
  const fs::path classDir = sysfsRoot / "class" / "tty";
  std::error_code ec;
  fs::directory_iterator it(classDir, ec);
  if (ec) throw PortError("Could not read " + classDir.string() + ": " + ec.message());

  const fs::path resolved = fs::weakly_canonical(sysfsRoot, ec);
  const fs::path& root = ec ? sysfsRoot : resolved;
  ec.clear();
  std::vector<PortInfo> found;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (auto port = DescribeTty(*it, root, devRoot)) found.push_back(std::move(*port));
  }
  if (ec) throw PortError("Could not read " + classDir.string() + ": " + ec.message());
  std::sort(found.begin(), found.end(),
            [](const PortInfo& a, const PortInfo& b) { return NaturalLess(a.portName, b.portName); });
  return found;
}

bool CanOpenPort(const std::string& devicePath) {
  const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool free = true;
  // Another program that holds the port takes its lock and exclusive mode; the
  // exclusive mode alone does not stop root from opening it.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) free = false;
  int exclusive = 0;
  if (free && ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) free = false;
  ::close(fd);
  return free;
}

}  // namespace velmo::ports
