#pragma once
// The unit's memories on disk, so a rehearsal can go on in a later run and a
// test can compare what the tool wrote. Only pages that hold something other
// than the erased value are stored. A save replaces the file whole, so a crash
// never leaves half a file.
#include <filesystem>

#include "SparseMemory.h"

namespace velmo {

class MemoryFile {
 public:
  // SimError when the file cannot be read or is not a memory file.
  static TargetMemories Load(const std::filesystem::path& path);
  // SimError when the file cannot be written.
  static void Save(const std::filesystem::path& path, const TargetMemories& memories);
};

}  // namespace velmo
