#include "ConsoleKind.h"

namespace velmo::cli {

ConsoleSetup PrepareConsole(const ConsoleSystem& system, HANDLE handle) {
  ConsoleSetup setup;
  if (!system.getMode(handle, setup.modeFound)) return setup;
  const DWORD live = setup.modeFound | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
  // Consoles before Windows 10, and the legacy console, refuse the flag.
  const bool drawsEscapes = live == setup.modeFound || system.setMode(handle, live);
  setup.kind = drawsEscapes ? ConsoleKind::LiveConsole : ConsoleKind::PlainConsole;
  return setup;
}

}  // namespace velmo::cli
