#pragma once
// The system's own words for the error code of one of its calls: an errno
// value on POSIX, a Win32 error code on Windows.
#include <cstdint>
#include <string>

namespace velmo {

// "Input/output error"; on Windows "The handle is invalid. (error 6)", and
// just "(error N)" when the system has no text for the code.
std::string SystemErrorText(std::uint32_t code);

}  // namespace velmo
