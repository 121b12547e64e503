#pragma once
// Whole-file writes that never leave a half-written file behind: the bytes go
// to a temporary file in the same directory, which then replaces the target.
#include <filesystem>
#include <string_view>
#include <system_error>

namespace velmo {

// False when the file could not be written; the target is then unchanged and
// `error` says why.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::error_code& error);
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace velmo
