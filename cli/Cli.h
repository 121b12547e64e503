#pragma once
// velmo-cli as a function: the program's main and the tests call it.
#include <cstdio>
#include <span>
#include <string_view>

namespace velmo::cli {

struct CliStreams {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
};

// Runs one command line (without the program name); returns the exit status.
int RunCli(std::span<const std::string_view> args, const CliStreams& streams = {});

}  // namespace velmo::cli
