#pragma once
// The C runtime writes text to a console as bytes in the console's code page,
// which garbles UTF-8 unless the code page is changed, and the console's code
// page belongs to the shell that shares it. The pump puts a pipe behind the
// runtime's descriptors instead and shows what comes out through a
// ConsoleWriter, on a thread of its own; every printf stays as it is.
#include <windows.h>

#include <vector>

#include "ConsoleSystem.h"

namespace velmo::cli {

class ConsolePump {
 public:
  // Routes the descriptors `descriptors` (1 and 2: they all show on
  // `console`) through the pump, for the rest of the process. False, with
  // nothing changed, when the system refused.
  static bool Start(ConsoleSystem system, HANDLE console, const std::vector<int>& descriptors);
  // Shows what is still in the pipe and stops the pump; at the process's end.
  static void Drain();
};

}  // namespace velmo::cli
