#pragma once
// Opening the files the tool reads (documents, settings) only when they are
// regular files: a pipe or a device would make the open or the first read
// wait for a writer that may never come.
#include <cstdio>
#include <filesystem>
#include <string>

namespace velmo {

struct OpenedFile {
  std::FILE* file = nullptr;  // open for binary reading; null when refused
  std::string reason;         // why not, in the system's words where it has some
};

OpenedFile OpenRegularFile(const std::filesystem::path& path);

}  // namespace velmo
