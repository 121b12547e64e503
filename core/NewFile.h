#pragma once
// The steps of an atomic write that each system does its own way.
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace velmo {

// Creates `path` for binary writing; fails (null, `error` set) when it already
// exists, so that a temporary name another writer holds is never reused.
std::FILE* CreateNewFile(const std::filesystem::path& path, std::error_code& error);

// Sends what was written to `file` on to the disk itself, so that the swap
// never puts a file in place whose bytes a power cut could still take.
bool FlushToDisk(std::FILE* file, std::error_code& error);

enum class ReplaceOutcome {
  Replaced,
  Failed,         // the target is as it was; the temporary file can go
  TemporaryKept,  // the target may be gone: the temporary file holds the data and stays
};

// Puts `temporary` in the place of `target` in one step: readers see the old
// file or the new one, never a mix.
ReplaceOutcome ReplaceWithNewFile(const std::filesystem::path& temporary, const std::filesystem::path& target,
                                  std::error_code& error);

}  // namespace velmo
