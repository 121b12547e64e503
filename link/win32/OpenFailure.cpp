/*
 * Builds the Windows versions of the open-failure texts, appending the system's own message where
 * the error code alone leaves the cause unclear. DevicePathOf prefixes COM names with the device
 * namespace, and any other name is only widened.
 */
#include "OpenFailure.h"

#include <cctype>

#include "PortQuirks.h"
#include "SystemText.h"

namespace velmo {
namespace {

// "COM" followed by digits only, in any case.
bool IsComName(const std::string& name) {
  // At least one digit must follow COM, so "COM" alone and "COM1A" are rejected, while "com3" is
  // accepted.
  if (name.size() < 4) return false;
  for (std::size_t i = 0; i < 3; ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return false;
  for (std::size_t i = 3; i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

}  // namespace

std::string WithSystemText(const std::string& refusal, DWORD error) {
  return refusal + ". " + win32::SystemText(error);
}

std::wstring DevicePathOf(const std::string& portName) {
  const std::wstring wide = win32::Widen(portName);
  // For example "COM12" becomes \\.\COM12. A name already written as a device path is kept as it
  // is, only widened.
  return IsComName(portName) ? L"\\\\.\\" + wide : wide;
}

std::string UnsupportedRateText(int baud) {
  return "The bit rate " + std::to_string(baud) + " is not supported by this port";
}

std::string NotSerialText(const std::string& portName) { return "Not a serial port: " + portName; }

std::string ConfigurationText(const char* step, DWORD error) {
  return std::string("Setting up the port failed at ") + step + ": " + win32::SystemText(error);
}

std::string DescribeOpenFailure(DWORD error, const std::string& portName) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
    case win32::kErrorNoSuchDevice: return WithSystemText("No such port: " + portName, error);
    // Windows answers a port that another program holds with "access denied".
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY: return WithSystemText("The port is in use by another program, or access to it is denied", error);
    default: return portName + ": " + win32::SystemText(error);
  }
}

}  // namespace velmo
