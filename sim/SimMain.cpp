// velmo-sim: a simulated scanner behind a pseudo-terminal.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "BuildVersion.h"
#include "SimCommandLine.h"
#include "SimProgram.h"

namespace {

// This is the exit status for options that cannot be parsed, kept apart from the 0 and 1 that
// RunSimulator returns.
constexpr int kUsageError = 2;

}  // namespace

int main(int argc, char** argv) {
  velmo::SimSettings settings;
  try {
    // argv[0] is left out. Any exception, not only SimError, is reported here and exits with
    // status 2.
    settings = velmo::SimCommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velmo-sim: %s\n", error.what());
    return kUsageError;
  }
  // When both flags are given, help is printed and version is not.
  if (settings.help) {
    std::fputs(velmo::SimCommandLine::Help().c_str(), stdout);
    return 0;
  }
  if (settings.version) {
    std::fputs(velmo::VersionText("velmo-sim").c_str(), stdout);
    return 0;
  }
  return velmo::RunSimulator(settings);
}
