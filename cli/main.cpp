#include <string_view>
#include <vector>

#include "Cli.h"
#include "Terminal.h"

int main(int argc, char** argv) {
  velmo::cli::KeepRunningWhenOutputCloses();
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return velmo::cli::RunCli(args);
}
