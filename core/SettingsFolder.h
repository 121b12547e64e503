#pragma once
// The one rule for where CONFIG.INI, SELECTION.INI and UPGRADES.JSONL live,
// for the windows and velmo-cli alike:
// - the working directory, when it holds any of the three: a technician's own
//   folder;
// - otherwise the user's folder ($XDG_CONFIG_HOME/velmo or ~/.config/velmo,
//   %APPDATA%\Velmo);
// - never the folder of the program itself. A menu entry may start the program
//   there, and it holds README.TXT: an instruction file shipped with the
//   program, which makes no folder a technician's.
// The window shows the README.TXT of the chosen folder; one that lacks it gets
// a copy of the shipped instructions.
#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

namespace velmo {

class SettingsFolder {
 public:
  static constexpr std::string_view kSelectionName = "SELECTION.INI";
  // The files whose presence makes a working directory the technician's.
  static const std::array<std::string_view, 3> kOwnFiles;

  struct Places {
    std::filesystem::path workingDirectory;
    std::filesystem::path userFolder;     // empty: the environment names none
    std::filesystem::path programFolder;  // empty: unknown
  };

  // The places of this process: its working directory, its user's folder and its program's folder.
  static Places OfThisProcess();
  // The rule alone: looks at the working directory, changes nothing.
  static std::filesystem::path Choose(const Places& places);
  // For a run that writes: the chosen folder, made when missing. A user
  // folder that cannot be made gives way to the working directory.
  static std::filesystem::path Make(const Places& places);
  // True when the working directory is the program's own folder.
  static bool InProgramFolder(const Places& places);
  // True when `folder` holds any of kOwnFiles, whatever kind of entry it is.
  static bool HoldsSettings(const std::filesystem::path& folder);
  // A folder without README.TXT gets a copy of the first of `shipped` that can be read.
  static void ProvideInstructions(const std::filesystem::path& folder,
                                  const std::vector<std::filesystem::path>& shipped);
};

}  // namespace velmo
