#pragma once
// What the front end needs to know about where its output goes.
#include <cstdio>

namespace velmo::cli {

bool IsTerminal(std::FILE* stream);
// Width of the terminal behind `stream`; 80 when it cannot be told.
int TerminalColumns(std::FILE* stream);

}  // namespace velmo::cli
