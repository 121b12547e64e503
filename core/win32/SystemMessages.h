#pragma once
// The system's message table behind a seam: the real one asks
// FormatMessageW; tests hand in the texts of the Windows releases that Wine
// words differently.
#include <windows.h>

#include <functional>
#include <string>

namespace velmo::win32 {

// The raw text for `code` as the table holds it; empty when it has none.
using MessageTable = std::function<std::wstring(DWORD code)>;

MessageTable SystemMessageTable();

// "The handle is invalid. (error 6)": the table's text as UTF-8 without its
// line end, and the number; just "(error N)" when the table has no text.
std::string ErrorTextFrom(const MessageTable& table, DWORD code);

}  // namespace velmo::win32
