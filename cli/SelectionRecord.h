#pragma once
// The module choice outlives one run of velmo-cli as it outlives one session
// in the window: the last document, its digest and its chosen modules, kept
// beside CONFIG.INI in the settings folder. The digest ties the choice to the
// document's contents: a rebuilt document of the same name is another one.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "SettingsFolder.h"

namespace velmo::cli {

struct SelectionRecord {
  std::string documentPath;
  std::string documentSha256;  // lower-case hex; empty in records of earlier versions
  std::vector<std::uint8_t> modules;

  static constexpr std::string_view kFileName = SettingsFolder::kSelectionName;

  // None when there is no record or it cannot be read as one.
  static std::optional<SelectionRecord> Load(const std::filesystem::path& directory);
  // Whether the choice was made for the document with this digest. A record
  // without a digest belongs to no document: its file may have been rebuilt since.
  bool IsFor(std::string_view sha256) const;
  // Whether the line format can hold it: a path, a digest and modules, no line break in the path.
  bool Rememberable() const;
  // Through a temporary file and a rename; false with the reason when it was not written.
  bool Save(const std::filesystem::path& directory, std::error_code& error) const;
};

}  // namespace velmo::cli
