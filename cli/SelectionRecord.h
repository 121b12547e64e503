#pragma once
// The module choice outlives one run of velmo-cli as it outlives one session
// in the window: the last document and its chosen modules, kept in the
// working directory beside CONFIG.INI.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmo::cli {

struct SelectionRecord {
  std::string documentPath;
  std::vector<std::uint8_t> modules;

  static constexpr const char* kFileName = "SELECTION.INI";

  // None when there is no record or it cannot be read as one.
  static std::optional<SelectionRecord> Load(const std::filesystem::path& directory);
  // Through a temporary file and a rename; false when it could not be written.
  bool Save(const std::filesystem::path& directory) const;
};

}  // namespace velmo::cli
