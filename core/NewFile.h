#pragma once
// The two steps of an atomic write that each system does its own way.
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace velmo {

// Creates `path` for binary writing; fails (null, `error` set) when it already
// exists, so that a temporary name another writer holds is never reused.
std::FILE* CreateNewFile(const std::filesystem::path& path, std::error_code& error);

// Puts `temporary` in the place of `target` in one step: readers see the old
// file or the new one, never a mix.
bool ReplaceWithNewFile(const std::filesystem::path& temporary, const std::filesystem::path& target,
                        std::error_code& error);

}  // namespace velmo
