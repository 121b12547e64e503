// Windows: the ports with the COM port device interface, and those that only
// the registry's list of serial devices names.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <string_view>

#include "PortDiscovery.h"
#include "PortError.h"
#include "PortSystem.h"

namespace velmo::ports {
namespace win32 {
namespace {

// Buses of USB serial adapters; one adapter maker enumerates its own.
constexpr std::array<std::string_view, 2> kUsbEnumerators = {"USB", "FTDIBUS"};
// Kernel device names of USB serial drivers, for ports only the registry lists.
constexpr std::array<std::string_view, 2> kUsbKernelDevices = {"USBSER", "VCP"};

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

std::string DevicePathFor(const std::string& portName) { return "\\\\.\\" + portName; }

bool IsUsbDevice(const DeviceRecord& device) {
  const std::string enumerator = Upper(device.enumerator);
  if (std::ranges::find(kUsbEnumerators, enumerator) != kUsbEnumerators.end()) return true;
  if (device.locationInfo && StartsWith(*device.locationInfo, "USB")) return true;
  // The name the operator sees decides too: "USB" in it, case-sensitive.
  return device.friendlyName && device.friendlyName->find("USB") != std::string::npos;
}

bool IsUsbKernelDevice(const std::string& kernelDevice) {
  const std::string name = Upper(kernelDevice);
  return std::ranges::any_of(kUsbKernelDevices,
                             [&](std::string_view usb) { return name.find(usb) != std::string::npos; });
}

// The last part of a USB device's instance id is its serial number, unless
// Windows made one up for a device without (it then holds an '&').
std::string SerialNumberOf(const std::string& instanceId) {
  if (!StartsWith(Upper(instanceId), "USB\\")) return {};
  const std::string last = instanceId.substr(instanceId.rfind('\\') + 1);
  return last.find('&') == std::string::npos ? last : std::string{};
}

std::string FailureText(const DeviceWalk& walk) {
  char code[16];
  std::snprintf(code, sizeof code, "%" PRIx32, walk.error);
  return walk.failedCall + " failed. (err=" + code + ")";
}

}  // namespace

std::vector<PortInfo> DiscoverPortsWith(const PortSystem& system) {
  const DeviceWalk walk = system.comPortInterfaces();
  std::vector<PortInfo> ports;
  for (const DeviceRecord& device : walk.devices) {
    // A device without both names is not a port an operator can pick.
    if (!device.friendlyName || !device.description) continue;
    PortInfo port;
    port.portName = device.portName;
    port.devicePath = device.portName.empty() ? device.interfacePath : DevicePathFor(device.portName);
    port.friendlyName = *device.friendlyName;
    port.usbDevice = IsUsbDevice(device);
    port.description = *device.description;
    port.serialNumber = SerialNumberOf(device.instanceId);
    ports.push_back(std::move(port));
  }
  if (!walk.failedCall.empty()) throw PortError(FailureText(walk));
  for (const SerialCommEntry& entry : system.serialComm()) {
    if (entry.portName.empty()) continue;
    const bool known =
        std::ranges::any_of(ports, [&](const PortInfo& port) { return port.portName == entry.portName; });
    if (known) continue;
    PortInfo port;
    port.portName = entry.portName;
    port.devicePath = DevicePathFor(entry.portName);
    port.usbDevice = IsUsbKernelDevice(entry.kernelDevice);
    ports.push_back(std::move(port));
  }
  std::ranges::stable_sort(
      ports, [](const PortInfo& a, const PortInfo& b) { return NaturalLess(Upper(a.portName), Upper(b.portName)); });
  return ports;
}

}  // namespace win32

std::vector<PortInfo> DiscoverPorts(const std::filesystem::path&, const std::filesystem::path&) {
  return win32::DiscoverPortsWith(win32::RealPortSystem());
}

bool CanOpenPort(const std::string& devicePath) {
  const std::filesystem::path path(std::u8string(devicePath.begin(), devicePath.end()));
  HANDLE port = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (port == INVALID_HANDLE_VALUE) return false;
  CloseHandle(port);
  return true;
}

}  // namespace velmo::ports
