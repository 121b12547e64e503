#pragma once
// What a standard output handle is, once the front end has set it up.
#include <windows.h>

#include "ConsoleSystem.h"

namespace velmo::cli {

enum class ConsoleKind {
  Redirected,    // a pipe or a file: UTF-8 bytes, plain lines
  PlainConsole,  // a console that refused escape sequences: plain lines, as when redirected
  LiveConsole,   // a console that draws escape sequences: the live line and the board redraw in place
};

struct ConsoleSetup {
  ConsoleKind kind = ConsoleKind::Redirected;
  DWORD modeFound = 0;  // a console's mode before: the shell that shares it gets it back at the end
};

// Turns on escape sequences for `handle` where its console allows them, and
// says what it found; the console's other settings stay as they were.
ConsoleSetup PrepareConsole(const ConsoleSystem& system, HANDLE handle);

}  // namespace velmo::cli
