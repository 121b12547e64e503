#include "Terminal.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

#include "TerminalType.h"

namespace velmo::cli {

// Only a terminal that draws escape sequences counts: a dumb one gets plain
// lines, as a pipe or a file does.
bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1 && TermDrawsEscapes(std::getenv("TERM")); }

int TerminalColumns(std::FILE* stream) {
  winsize size{};
  if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

void PrepareOutput() { ::signal(SIGPIPE, SIG_IGN); }

// The terminal's bytes are passed on as they are: names on Linux are bytes.
std::vector<std::string> CommandArguments(int argc, char** argv) {
  if (argc <= 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace velmo::cli
