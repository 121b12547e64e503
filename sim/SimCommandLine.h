#pragma once
// The options of velmo-sim, parsed into the unit's options and the program's own.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ScannerOptions.h"

namespace velmo {

struct SimSettings {
  ScannerOptions scanner;
  std::optional<std::filesystem::path> link;        // symbolic link to the device, removed at exit
  std::optional<std::filesystem::path> memoryFile;  // loaded at start if present, saved after writes and at exit
  bool trace = false;                               // each frame received to stderr
  bool help = false;
  bool version = false;
};

class SimCommandLine {
 public:
  // Arguments without the program name. SimError names the option at fault.
  static SimSettings Parse(const std::vector<std::string>& arguments);
  static std::string Help();
};

}  // namespace velmo
