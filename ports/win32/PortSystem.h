#pragma once
// The calls that Windows port discovery makes, as a table: the real one asks
// the device set-up interface and the registry, tests hand in fakes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PortInfo.h"

namespace velmo::ports::win32 {

// One device with the COM port interface, as the device set-up interface describes it.
struct DeviceRecord {
  std::string interfacePath;                // what opens the device without its COM name
  std::optional<std::string> friendlyName;  // "USB Serial Port (COM3)"
  std::optional<std::string> description;   // "USB Serial Port"
  std::optional<std::string> locationInfo;  // where the device sits
  std::string enumerator;                   // the bus that found it: "USB", "ACPI", ...
  std::string portName;                     // the device's PortName value: "COM3"; empty when unreadable
  std::string instanceId;                   // "USB\VID_1234&PID_5678\SN0042"
};

// The devices read before the walk ended; `failedCall` names the call that
// ended it early ("SetupDiEnumDeviceInterfaces"), empty when none did.
struct DeviceWalk {
  std::vector<DeviceRecord> devices;
  std::string failedCall;
  std::uint32_t error = 0;
};

// One value of HKLM\HARDWARE\DEVICEMAP\SERIALCOMM: the kernel's device and the port it serves.
struct SerialCommEntry {
  std::string kernelDevice;  // "\Device\Serial0"
  std::string portName;      // "COM1"
};

struct PortSystem {
  std::function<DeviceWalk()> comPortInterfaces;
  // Every port the serial drivers have published, including those without the interface.
  std::function<std::vector<SerialCommEntry>()> serialComm;
};

PortSystem RealPortSystem();

// The ports of `system`, those of the device interfaces and those only the
// registry knows, in the order of their names. Raises PortError with the
// failed call and its error code when the device walk failed.
std::vector<PortInfo> DiscoverPortsWith(const PortSystem& system);

}  // namespace velmo::ports::win32
