#include "SettingsFolder.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "AtomicFile.h"
#include "SettingsFile.h"

namespace velmo {
namespace {

bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::optional<std::string> ReadWhole(const std::filesystem::path& path) {
  if (!IsFile(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool MakeFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return std::filesystem::is_directory(folder, error);
}

}  // namespace

bool SettingsFolder::HoldsSettings(const std::filesystem::path& folder) {
  return IsFile(folder / SettingsFile::kSettingsName) || IsFile(folder / SettingsFile::kInstructionsName);
}

std::filesystem::path SettingsFolder::Choose(const std::filesystem::path& workingDirectory,
                                             const std::filesystem::path& userFolder,
                                             const std::vector<std::filesystem::path>& shippedInstructions) {
  if (HoldsSettings(workingDirectory) || userFolder.empty() || !MakeFolder(userFolder)) return workingDirectory;
  const std::filesystem::path instructions = userFolder / SettingsFile::kInstructionsName;
  if (!IsFile(instructions)) {
    for (const std::filesystem::path& shipped : shippedInstructions) {
      if (const auto bytes = ReadWhole(shipped)) {
        // A failed copy shows as the missing-instructions message, naming this path.
        WriteFileAtomically(instructions, *bytes);
        break;
      }
    }
  }
  return userFolder;
}

}  // namespace velmo
