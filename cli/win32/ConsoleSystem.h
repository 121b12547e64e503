#pragma once
// The console calls the front end makes, as a table: the real one asks the
// console, tests hand in fakes for what Wine cannot show (a console that
// refuses escape sequences, one that shows them).
#include <windows.h>

#include <functional>
#include <string_view>

namespace velmo::cli {

struct ConsoleSystem {
  // False when `handle` is not a console (a pipe, a file, NUL, a serial port).
  std::function<bool(HANDLE handle, DWORD& mode)> getMode;
  std::function<bool(HANDLE handle, DWORD mode)> setMode;
  std::function<bool(HANDLE handle, std::wstring_view text)> write;
};

ConsoleSystem RealConsoleSystem();

}  // namespace velmo::cli
