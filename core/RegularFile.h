#pragma once
// Opening the files the tool reads (documents, settings) only when they are
// regular files: a pipe or a device would make the open or the first read
// wait for a writer that may never come.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace velmo {

struct OpenedFile {
  std::FILE* file = nullptr;  // open for binary reading; null when refused
  std::string reason;         // why not, in the system's words where it has some
};

OpenedFile OpenRegularFile(const std::filesystem::path& path);

// What tells that an open file was rewritten: its size and modification time.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;  // since the epoch, as finely as the system keeps it
  bool operator==(const FileStamp&) const = default;
};
// Of the file itself, not of whatever its name now points to; none when the system cannot tell.
std::optional<FileStamp> StampOf(std::FILE* file);

}  // namespace velmo
