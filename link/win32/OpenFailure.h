#pragma once
// Why a port did not open, in the words an operator can act on, followed by
// the system's own reason.
#include <windows.h>

#include <string>

namespace velmo {

// What CreateFileW opens for a port name: "COM12" becomes "\\.\COM12" (the
// plain name reaches COM1..COM9 only); any other name is used as it stands.
std::wstring DevicePathOf(const std::string& portName);

// A refusal followed by the system's words for `error`, each said once:
// "No such port: COM7. The system cannot find the file specified. (error 2)".
std::string WithSystemText(const std::string& refusal, DWORD error);

std::string UnsupportedRateText(int baud);
std::string NotSerialText(const std::string& portName);
// `step` is the failed call, "SetCommState()" and the like.
std::string ConfigurationText(const char* step, DWORD error);

// The reason for a failed CreateFileW of `portName` with the system error `error`.
std::string DescribeOpenFailure(DWORD error, const std::string& portName);

}  // namespace velmo
