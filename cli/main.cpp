/*
 * Prepares output before anything is written, then passes the arguments, as UTF-8, to RunCli,
 * whose result becomes the exit status.
 */
#include <string>
#include <string_view>
#include <vector>

#include "Cli.h"
#include "Terminal.h"

int main(int argc, char** argv) {
  velmo::cli::PrepareOutput();
  const std::vector<std::string> arguments = velmo::cli::CommandArguments(argc, argv);
  const std::vector<std::string_view> args(arguments.begin(), arguments.end());
  return velmo::cli::RunCli(args);
}
