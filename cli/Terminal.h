#pragma once
// What the front end needs to know about where its output goes, and the few
// things each system does its own way at start.
#include <cstdio>
#include <string>
#include <vector>

namespace velmo::cli {

// A terminal that draws escape sequences (the progress line redrawn in place);
// anything else, a dumb terminal included, gets plain lines.
bool IsTerminal(std::FILE* stream);
// Width of the terminal behind `stream`; 80 when it cannot be told.
int TerminalColumns(std::FILE* stream);
// Before any output. A closed pipe on stdout (velmo-cli ... | head) must not
// kill a transfer half way: writes then fail quietly and the session runs to
// its end. A console shows the texts, which are UTF-8, as such.
void PrepareOutput();
// The arguments after the program's name as UTF-8, whatever the system's own
// encoding of the command line: a document under C:\升级\ must reach the loader intact.
std::vector<std::string> CommandArguments(int argc, char** argv);

}  // namespace velmo::cli
