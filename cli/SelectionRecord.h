#pragma once
// The module choice outlives one run of velmo-cli as it outlives one session
// in the window: the last document and its chosen modules, kept beside
// CONFIG.INI in the settings folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "SettingsFolder.h"

namespace velmo::cli {

struct SelectionRecord {
  std::string documentPath;
  std::vector<std::uint8_t> modules;

  static constexpr std::string_view kFileName = SettingsFolder::kSelectionName;

  // None when there is no record or it cannot be read as one.
  static std::optional<SelectionRecord> Load(const std::filesystem::path& directory);
  // Whether the line format can hold it: a path and modules, no line break in the path.
  bool Rememberable() const;
  // Through a temporary file and a rename; false with the reason when it was not written.
  bool Save(const std::filesystem::path& directory, std::error_code& error) const;
};

}  // namespace velmo::cli
