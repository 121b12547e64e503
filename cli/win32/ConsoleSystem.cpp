/*
 * Fills a ConsoleSystem with lambdas that call the Windows console functions directly, each
 * turning the system's nonzero result into true.
 */
#include "ConsoleSystem.h"

namespace velmo::cli {

ConsoleSystem RealConsoleSystem() {
  ConsoleSystem system;
  system.getMode = [](HANDLE handle, DWORD& mode) { return ::GetConsoleMode(handle, &mode) != 0; };
  system.setMode = [](HANDLE handle, DWORD mode) { return ::SetConsoleMode(handle, mode) != 0; };
  system.write = [](HANDLE handle, std::wstring_view text) {
    while (!text.empty()) {
      DWORD written = 0;
      const DWORD length = static_cast<DWORD>(text.size());
      // WriteConsoleW may take fewer characters than offered, so the loop drops what was written
      // and sends the rest; a call that writes nothing counts as refusal, which keeps the loop
      // from spinning.
      if (!::WriteConsoleW(handle, text.data(), length, &written, nullptr) || written == 0) return false;
      text.remove_prefix(written);
    }
    return true;
  };
  return system;
}

}  // namespace velmo::cli
