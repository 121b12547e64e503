/*
 * Fetches a Win32 code's message from the system and shapes it into one UTF-8 line that ends in
 * the code.
 */
#include "SystemMessages.h"

#include "Utf8Path.h"

namespace velmo::win32 {

MessageTable SystemMessageTable() {
  return [](DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // No buffer means the system had no text for the code, which gives an empty string.
    std::wstring text(buffer != nullptr ? buffer : L"", buffer != nullptr ? length : 0);
    if (buffer != nullptr) LocalFree(buffer);
    return text;
  };
}

std::string ErrorTextFrom(const MessageTable& table, DWORD code) {
  std::wstring text = table(code);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  const std::string number = "(error " + std::to_string(code) + ")";
  // The path type converts UTF-16 to UTF-8 the one way the core does.
  return text.empty() ? number : Utf8FromPath(std::filesystem::path(text)) + " " + number;
}

}  // namespace velmo::win32
