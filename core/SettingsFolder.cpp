/*
 * Decides which folder holds the settings, selection and record files, and seeds it with
 * instructions. OfThisProcess gathers the working directory, the user folder and the program
 * folder. Choose applies the rule to those places, Make creates the chosen folder when needed, and
 * ProvideInstructions copies the first readable shipped instruction file into it when README.TXT
 * is missing. Each filesystem query passes an error_code, so a failed query gives false instead of
 * throwing.
 */
#include "SettingsFolder.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "AtomicFile.h"
#include "ProgramFolder.h"
#include "SettingsFile.h"
#include "UnitRecordJson.h"
#include "UserConfigFolder.h"

namespace velmo {
namespace {

bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// Any entry counts, a broken link or a folder too: the name is taken, and the
// file's own reader or writer says what is wrong with it.
bool Exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

std::optional<std::string> ReadWhole(const std::filesystem::path& path) {
  // A candidate that is a folder, pipe or missing name gives nothing, and ProvideInstructions
  // moves on to the next one.
  if (!IsFile(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Reaching the end sets eof and fail on the stream as a normal outcome, so only bad() marks a
  // read error.
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool MakeFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // create_directories reports false for a folder that already exists, so success is judged by
  // is_directory afterwards.
  return std::filesystem::is_directory(folder, error);
}

}  // namespace

const std::array<std::string_view, 3> SettingsFolder::kOwnFiles{SettingsFile::kSettingsName, kSelectionName,
                                                                kRecordFileName};

SettingsFolder::Places SettingsFolder::OfThisProcess() {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  // When the current directory cannot be read, the relative "." stands in for it.
  return {error ? std::filesystem::path(".") : current, UserConfigFolder(), ProgramFolder()};
}

bool SettingsFolder::InProgramFolder(const Places& places) {
  if (places.programFolder.empty()) return false;
  std::error_code error;
  // equivalent gives false when either path cannot be resolved, so an unknown relation counts as
  // not the program folder.
  return std::filesystem::equivalent(places.workingDirectory, places.programFolder, error);
}

bool SettingsFolder::HoldsSettings(const std::filesystem::path& folder) {
  for (const std::string_view name : kOwnFiles) {
    if (Exists(folder / name)) return true;
  }
  return false;
}

std::filesystem::path SettingsFolder::Choose(const Places& places) {
  if (places.userFolder.empty()) return places.workingDirectory;
  // For example, started from its own folder, the program uses the user folder even though
  // README.TXT or a stray CONFIG.INI sits there.
  if (!InProgramFolder(places) && HoldsSettings(places.workingDirectory)) return places.workingDirectory;
  return places.userFolder;
}

std::filesystem::path SettingsFolder::Make(const Places& places) {
  const std::filesystem::path chosen = Choose(places);
  // The working directory is returned as it is and is never created; only the user folder is made.
  if (chosen == places.workingDirectory || MakeFolder(chosen)) return chosen;
  return places.workingDirectory;
}

void SettingsFolder::ProvideInstructions(const std::filesystem::path& folder,
                                         const std::vector<std::filesystem::path>& shipped) {
  const std::filesystem::path instructions = folder / SettingsFile::kInstructionsName;
  if (Exists(instructions)) return;
  for (const std::filesystem::path& candidate : shipped) {
    if (const auto bytes = ReadWhole(candidate)) {
      // A failed copy shows as the missing-instructions message, naming this path.
      WriteFileAtomically(instructions, *bytes);
      return;
    }
  }
}

}  // namespace velmo
