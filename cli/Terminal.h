#pragma once
// What the front end needs to know about where its output goes.
#include <cstdio>

namespace velmo::cli {

bool IsTerminal(std::FILE* stream);
// Width of the terminal behind `stream`; 80 when it cannot be told.
int TerminalColumns(std::FILE* stream);
// A closed pipe on stdout (velmo-cli ... | head) must not kill a transfer half
// way: writes then fail quietly and the session runs to its end.
void KeepRunningWhenOutputCloses();

}  // namespace velmo::cli
