#pragma once
// The engine keeps paths as UTF-8 text (they come from the command line, the
// window and SELECTION.INI). Turning such a text into a path, and back for a
// message, goes through these two, so that a name like C:\升级\A.BIN reaches
// the file system intact where the system's own path encoding is not UTF-8.
#include <filesystem>
#include <string>
#include <string_view>

namespace velmo {

inline std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace velmo
