#pragma once
// What "velmo-cli --help" and each command's --help print.
#include <string>

#include "CommandLine.h"

namespace velmo::cli {

// The usage of one command, or of the whole tool for Help.
std::string UsageText(Command command);

}  // namespace velmo::cli
