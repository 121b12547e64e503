// Windows port discovery against fake answers of the device set-up interface
// and the registry.
#include <gtest/gtest.h>

#include <algorithm>

#include "PortError.h"
#include "PortSystem.h"
#include "SerialPortList.h"

namespace velmo::ports::win32 {
namespace {

// The canned answers stand in for the device walk and the registry list.
struct FakeSystem {
  DeviceWalk walk;
  std::vector<SerialCommEntry> serialComm;

  // The ports as ListSerialPorts hands them out: discovered, then named.
  std::vector<PortInfo> List() const {
    // The lambdas capture this, so this FakeSystem must outlive the DiscoverPortsWith call. Inside
    // List it does.
    std::vector<PortInfo> ports = DiscoverPortsWith({[this] { return walk; }, [this] { return serialComm; }});
    for (PortInfo& port : ports) CompletePortNames(port);
    return ports;
  }
};

DeviceRecord Device(std::string friendly, std::string description, std::string enumerator, std::string portName) {
  DeviceRecord device;
  // The interface path is "\\?\<enumerator>#device#<portName>", so every record's path is distinct
  // per port name.
  device.interfacePath = "\\\\?\\" + enumerator + "#device#" + portName;
  device.friendlyName = std::move(friendly);
  device.description = std::move(description);
  device.enumerator = std::move(enumerator);
  device.portName = std::move(portName);
  return device;
}

TEST(WindowsPorts, DescribesEachKindOfPortInTheOrderOfTheirNames) {
  FakeSystem system;
  // This record has no port name and so sorts ahead of every named port. It is listed under its
  // interface path.
  DeviceRecord unnamed = Device("Modem Port", "Modem", "ROOT", "");
  unnamed.interfacePath = "\\\\?\\root#modem#0000";
  DeviceRecord located = Device("Scan Link (COM4)", "Scan Link", "ACPI", "COM4");
  // The enumerator is ACPI, yet the expected list marks COM4 as USB because of this location text.
  located.locationInfo = "USB Composite Device";
  DeviceRecord scanner = Device("Scanner Cable (COM9)", "Scanner Cable", "USB", "COM9");
  // The last part of the instance id, SN0042, is expected as COM9's serial number.
  scanner.instanceId = "USB\\VID_1234&PID_5678\\SN0042";
  DeviceRecord twelve = Device("USB Serial Port (COM12)", "USB Serial Port", "FTDIBUS", "COM12");
  twelve.instanceId = "USB\\VID_1234&PID_5678\\5&2F1C3A&0&2";  // no serial number: Windows made the id up
  DeviceRecord noFriendly = Device("", "Gone", "USB", "COM6");
  // reset leaves empty optionals, not empty strings. Neither COM6 nor COM7 appears in the expected
  // list.
  noFriendly.friendlyName.reset();
  DeviceRecord noDescription = Device("Half (COM7)", "", "USB", "COM7");
  noDescription.description.reset();
  system.walk.devices = {
      twelve,
      Device("Communications Port (COM1)", "Communications Port", "ACPI", "COM1"),
      Device("KD-232 usb bridge (COM3)", "KD-232 usb bridge", "PCI", "COM3"),
      scanner,
      located,
      unnamed,
      noFriendly,
      noDescription,
  };
  // Registry names missing from the walk (COM10, COM2, CNCA0) are expected under "\\.\" plus the
  // name, with both names equal to the port name. COM1 appears once, and the entry with an empty
  // name is dropped.
  system.serialComm = {
      {"\\Device\\Serial0", "COM1"},  // found above already
      {"\\Device\\VCP0", "COM10"},      {"\\Device\\Serial1", "COM2"},
      {"\\Device\\com0com10", "CNCA0"}, {"\\Device\\Empty", ""},
  };
  // Sorting compares digit runs as numbers, so COM9 comes before COM10 and COM12. The FTDIBUS
  // record and the VCP registry entry are both marked USB.
  const std::vector<PortInfo> expected = {
      {"\\\\?\\root#modem#0000", "", "Modem Port", false, "Modem", ""},
      {"\\\\.\\CNCA0", "CNCA0", "CNCA0", false, "CNCA0", ""},
      {"\\\\.\\COM1", "COM1", "Communications Port (COM1)", false, "Communications Port", ""},
      {"\\\\.\\COM2", "COM2", "COM2", false, "COM2", ""},
      // "usb" in lower case does not count
      {"\\\\.\\COM3", "COM3", "KD-232 usb bridge (COM3)", false, "KD-232 usb bridge", ""},
      {"\\\\.\\COM4", "COM4", "Scan Link (COM4)", true, "Scan Link", ""},
      {"\\\\.\\COM9", "COM9", "Scanner Cable (COM9)", true, "Scanner Cable", "SN0042"},
      {"\\\\.\\COM10", "COM10", "COM10", true, "COM10", ""},
      {"\\\\.\\COM12", "COM12", "USB Serial Port (COM12)", true, "USB Serial Port", ""},
  };
  EXPECT_EQ(system.List(), expected);
}

TEST(WindowsPorts, TheNameAloneMarksAUsbPort) {
  FakeSystem system;
  // The enumerator is ROOT, so only the "USB" in the friendly name can mark this device as USB.
  system.walk.devices = {Device("Prolink USB-to-Serial Comm Port (COM5)", "Prolink USB-to-Serial", "ROOT", "COM5")};
  const std::vector<PortInfo> ports = system.List();
  ASSERT_EQ(ports.size(), 1u);
  EXPECT_TRUE(ports[0].usbDevice);
}

TEST(WindowsPorts, NothingFoundIsAnEmptyList) {
  // What Wine answers: no device interfaces, no registry key.
  EXPECT_TRUE(FakeSystem{}.List().empty());
}

TEST(WindowsPorts, AFailedWalkNamesTheCallAndTheCode) {
  struct Case {
    std::string call;
    std::uint32_t error;
    std::string text;
  };
  // The message is the call name, then " failed. (err=", then the code in lower-case hex. For
  // example, 0xE000020B gives e000020b and 5 stays 5.
  const Case cases[] = {
      {"SetupDiGetClassDevs", 5, "SetupDiGetClassDevs failed. (err=5)"},
      {"SetupDiEnumDeviceInterfaces", 0x1f, "SetupDiEnumDeviceInterfaces failed. (err=1f)"},
      {"SetupDiGetDeviceInterfaceDetail", 0xE000020B, "SetupDiGetDeviceInterfaceDetail failed. (err=e000020b)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    FakeSystem system;
    system.walk.devices = {Device("USB Serial Port (COM3)", "USB Serial Port", "USB", "COM3")};
    system.walk.failedCall = c.call;
    system.walk.error = c.error;
    try {
      system.List();
      ADD_FAILURE() << "no error raised";
    } catch (const PortError& error) {
      EXPECT_EQ(std::string(error.what()), c.text);
    }
  }
}

// On this system itself (Wine publishes its COM mappings in the registry alone):
// the walk succeeds and no port the registry names is missing.
TEST(WindowsPorts, TheSystemsOwnPortsAreAllListed) {
  // This test runs against the machine's real interfaces. The walk must report no failed call, and
  // every port name the registry gives must appear in the discovered list.
  const PortSystem system = RealPortSystem();
  EXPECT_EQ(system.comPortInterfaces().failedCall, "");
  const std::vector<PortInfo> ports = DiscoverPortsWith(system);
  for (const SerialCommEntry& entry : system.serialComm()) {
    SCOPED_TRACE(entry.kernelDevice);
    // Ports are matched by port name alone, since a device path may differ between the two
    // sources.
    const bool listed =
        std::ranges::any_of(ports, [&](const PortInfo& port) { return port.portName == entry.portName; });
    EXPECT_TRUE(listed) << entry.portName;
  }
}

}  // namespace
}  // namespace velmo::ports::win32
