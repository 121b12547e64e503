/*
 * Finds the running executable's folder, doubling the buffer until the whole path fits; an empty
 * path on failure.
 */
#include "ProgramFolder.h"

#include <string>

#include <windows.h>

namespace velmo {

std::filesystem::path ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A length below the buffer size means the path was not cut short.
    if (length < path.size()) return std::filesystem::path(path.substr(0, length)).parent_path();
    path.resize(path.size() * 2);  // cut short: a longer buffer
  }
}

}  // namespace velmo
