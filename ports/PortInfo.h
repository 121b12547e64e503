#pragma once
#include <string>

namespace velmo {

// One serial port that the machine offers.
struct PortInfo {
  std::string devicePath;    // what to open: /dev/ttyUSB0
  std::string portName;      // the tty's own name: ttyUSB0
  std::string friendlyName;  // shown to the operator: "FT232R USB UART (ttyUSB0)"
  bool usbDevice = false;    // provided by a device on the USB bus
  std::string description;   // what the device is: "FTDI FT232R USB UART"
  std::string serialNumber;  // the USB device's serial number; empty when it has none

  bool operator==(const PortInfo&) const = default;
};

}  // namespace velmo
