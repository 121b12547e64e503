#pragma once
// Adding one whole line to a shared log file. The line goes to the end of the
// file in a single write and is flushed to the disk before this returns, so
// writers in this process and in others never interleave inside a line, and a
// power cut can at most leave the last line torn.
#include <filesystem>
#include <string>
#include <string_view>

namespace velmo {

struct AppendResult {
  bool ok = false;
  std::string reason;  // why not, in the system's words
};

// `line` ends with '\n'. When the file's last line was left torn (no line
// end), the line goes on a line of its own.
AppendResult AppendLine(const std::filesystem::path& path, std::string_view line);

}  // namespace velmo
