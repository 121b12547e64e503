#pragma once
// The system's own words for an error code, as UTF-8.
#include <windows.h>

#include <string>

namespace velmo::win32 {

// "Access is denied. (error 5)"; just the number when the system has no text.
std::string SystemText(DWORD error);

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);

}  // namespace velmo::win32
