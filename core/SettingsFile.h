#pragma once
// "CONFIG.INI" (the two speed factors) and "README.TXT" (the instructions) in
// the settings folder (SettingsFolder.h says which folder that is).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "SpeedFactors.h"

namespace velmo {

struct Settings {
  int callSpeedFactor = SpeedFactors::kCallDefault;
  int frameSpeedFactor = SpeedFactors::kFrameDefault;
};

// A factor of the file that was outside its slider's range.
struct SpeedCorrection {
  std::string_view setting;  // "call speed factor" or "frame speed factor"
  int read = 0;
  int used = 0;
  int min = 0, max = 0;
};

struct Instructions {
  bool found = false;
  std::string text;  // for display: UTF-8, decoded from GB18030 when the file is not UTF-8
};

class SettingsFile {
 public:
  static constexpr const char* kSettingsName = "CONFIG.INI";
  static constexpr const char* kInstructionsName = "README.TXT";
  static constexpr std::size_t kInstructionsLimit = 10000;  // bytes shown

  // Missing file or line: that line's default; a name that is not a regular
  // file counts as missing. Values are taken as written: see KeepInRange.
  static Settings LoadSettings(const std::filesystem::path& directory);
  // Brings both factors into their sliders' ranges before they are used; one
  // entry for each value that changed.
  static std::vector<SpeedCorrection> KeepInRange(Settings& settings);
  // Written through a temporary file and a rename; false when it could not be written.
  static bool SaveSettings(const std::filesystem::path& directory, const Settings& settings);
  static Instructions ReadInstructions(const std::filesystem::path& directory);  // not found unless a regular file
};

}  // namespace velmo
