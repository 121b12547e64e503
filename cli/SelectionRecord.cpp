#include "SelectionRecord.h"

#include <fstream>
#include <sstream>

#include "AtomicFile.h"
#include "ModuleList.h"
#include "UpgradeDocument.h"

namespace velmo::cli {
namespace {

constexpr std::string_view kPathKey = "path=";
constexpr std::string_view kModulesKey = "modules=";

}  // namespace

std::optional<SelectionRecord> SelectionRecord::Load(const std::filesystem::path& directory) {
  std::ifstream in(directory / kFileName, std::ios::binary);
  std::string pathLine, modulesLine;
  if (!in || !std::getline(in, pathLine) || !std::getline(in, modulesLine)) return std::nullopt;
  if (!pathLine.starts_with(kPathKey) || !modulesLine.starts_with(kModulesKey)) return std::nullopt;

  SelectionRecord record;
  record.documentPath = pathLine.substr(kPathKey.size());
  std::string error;
  const auto list = ParseModuleList(std::string_view(modulesLine).substr(kModulesKey.size()), error);
  if (record.documentPath.empty() || !list || list->all) return std::nullopt;
  for (unsigned index : list->indices) {
    if (index >= UpgradeDocument::kMaxModules) return std::nullopt;
    record.modules.push_back(static_cast<std::uint8_t>(index));
  }
  return record;
}

bool SelectionRecord::Save(const std::filesystem::path& directory) const {
  // A path that would break the line format is not remembered.
  if (documentPath.empty() || modules.empty() || documentPath.find_first_of("\r\n") != std::string::npos) {
    return false;
  }
  std::string text = std::string(kPathKey) + documentPath + "\n" + std::string(kModulesKey);
  for (std::size_t i = 0; i < modules.size(); ++i) text += (i == 0 ? "" : ",") + std::to_string(modules[i]);
  text += "\n";
  return WriteFileAtomically(directory / kFileName, text);
}

}  // namespace velmo::cli
