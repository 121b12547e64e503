// Windows: the console's own calls; a pipe or file is not a console.
#include "Terminal.h"

#include <io.h>
#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>

#include <array>
#include <cstdlib>

#include "ConsoleKind.h"
#include "ConsolePump.h"
#include "ConsoleSystem.h"

namespace velmo::cli {
namespace {

constexpr int kDefaultColumns = 80;
constexpr int kStdout = 1;
constexpr int kStderr = 2;

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// What stdout and stderr turned out to be, by descriptor; set by
// PrepareOutput before any other thread starts.
struct StandardOutput {
  ConsoleSetup setup;
  HANDLE console = nullptr;  // a handle of our own: the descriptor's goes to the pump
};
std::array<StandardOutput, kStderr + 1> gOutputs{};

const StandardOutput* OutputOf(std::FILE* stream) {
  const int fd = ::_fileno(stream);
  return fd == kStdout || fd == kStderr ? &gOutputs[static_cast<std::size_t>(fd)] : nullptr;
}

HANDLE KeepHandle(HANDLE handle) {
  HANDLE copy = nullptr;
  const HANDLE self = ::GetCurrentProcess();
  return ::DuplicateHandle(self, handle, self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS) ? copy : nullptr;
}

// The last text reaches the console, which the shell that shares it then gets
// back in the mode it had.
void RestoreConsoles() {
  ConsolePump::Drain();
  const ConsoleSystem system = RealConsoleSystem();
  for (const StandardOutput& output : gOutputs)
    if (output.setup.kind == ConsoleKind::LiveConsole) system.setMode(output.console, output.setup.modeFound);
}

std::string Utf8Of(const wchar_t* wide) {
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string text(static_cast<std::size_t>(length - 1), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
  return text;
}

}  // namespace

// Only a console that draws escape sequences counts: one that refuses them
// gets plain lines, as a pipe or a file does.
bool IsTerminal(std::FILE* stream) {
  const StandardOutput* output = OutputOf(stream);
  return output != nullptr && output->setup.kind == ConsoleKind::LiveConsole;
}

int TerminalColumns(std::FILE* stream) {
  const StandardOutput* output = OutputOf(stream);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (output == nullptr || !::GetConsoleScreenBufferInfo(output->console, &info)) return kDefaultColumns;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? columns : kDefaultColumns;
}

// No SIGPIPE here: a write to a closed pipe simply fails. A console gets its
// text through WriteConsoleW, its code page untouched; a pipe or a file gets
// the UTF-8 bytes as they are.
void PrepareOutput() {
  const ConsoleSystem system = RealConsoleSystem();
  std::vector<int> consoles;
  for (const int fd : {kStdout, kStderr}) {
    StandardOutput& output = gOutputs[static_cast<std::size_t>(fd)];
    output.setup = PrepareConsole(system, HandleOf(fd));
    if (output.setup.kind == ConsoleKind::Redirected) continue;
    output.console = KeepHandle(HandleOf(fd));
    if (output.console != nullptr) consoles.push_back(fd);
  }
  if (consoles.empty()) return;
  const HANDLE shownOn = gOutputs[static_cast<std::size_t>(consoles.front())].console;
  ConsolePump::Start(system, shownOn, consoles);
  std::atexit(RestoreConsoles);
}

// argv holds the command line in the system code page, which cannot hold
// every name; the wide command line can.
std::vector<std::string> CommandArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) {
    if (argc <= 1) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
  }
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8Of(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

}  // namespace velmo::cli
