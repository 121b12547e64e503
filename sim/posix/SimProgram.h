#pragma once
// The program's life: load the memories, serve on a pseudo-terminal, keep the
// link, and on SIGINT, SIGTERM or SIGHUP stop, remove the link and save.
#include "SimCommandLine.h"

namespace velmo {

// Exit status: 0 after a stop request (or the hang-up fault), 1 on a failure,
// a memory file that cannot be read or written at exit included, which it
// reports on stderr.
int RunSimulator(const SimSettings& settings);

}  // namespace velmo
