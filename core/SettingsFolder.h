#pragma once
// Where CONFIG.INI and README.TXT are kept for a run. A working directory that
// holds either file keeps them, as it always has. Started from the desktop
// menu, the working directory means nothing (the home folder, or /), and the
// user's configuration folder takes its place: made on first use, with a copy
// of the instructions installed beside the program.
#include <filesystem>
#include <vector>

namespace velmo {

class SettingsFolder {
 public:
  // `shippedInstructions`: README.TXT files installed with the program; the
  // first that can be read is copied into a user folder that lacks one. When
  // the user folder is unknown or cannot be made, the working directory it is.
  static std::filesystem::path Choose(const std::filesystem::path& workingDirectory,
                                      const std::filesystem::path& userFolder,
                                      const std::vector<std::filesystem::path>& shippedInstructions);
  // True when `folder` holds CONFIG.INI or README.TXT.
  static bool HoldsSettings(const std::filesystem::path& folder);
};

}  // namespace velmo
