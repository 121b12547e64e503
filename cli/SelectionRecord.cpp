/*
 * Reads and writes the selection file as three "key=value" lines: the document path, its sha256
 * digest, and the module indices separated by commas. Load accepts a file without the digest line.
 * It rejects lines out of order, an over-long line, an empty path, an "all" list, and any index at
 * or beyond kMaxModules. Save writes only records that Rememberable accepts, and does so through
 * WriteFileAtomically.
 */
#include "SelectionRecord.h"

#include <cstdio>
#include <memory>

#include "AtomicFile.h"
#include "ModuleList.h"
#include "RegularFile.h"
#include "UpgradeDocument.h"

namespace velmo::cli {
namespace {

constexpr std::string_view kPathKey = "path=";
constexpr std::string_view kSha256Key = "sha256=";
constexpr std::string_view kModulesKey = "modules=";
constexpr std::size_t kSha256Digits = 64;
constexpr std::size_t kLongestLine = 64 * 1024;  // far beyond any path; a longer line is no record

// Up to its line feed, which is dropped; none at the end of the file or past the longest line.
std::optional<std::string> ReadLine(std::FILE* file) {
  std::string line;
  int c = 0;
  while ((c = std::getc(file)) != EOF && c != '\n') {
    // The check comes before the append, so a line of exactly kLongestLine characters is kept and
    // one more character rejects it.
    if (line.size() == kLongestLine) return std::nullopt;
    line += static_cast<char>(c);
  }
  // A last line without a line feed is still returned. Only reaching EOF with nothing read ends
  // the file.
  if (c == EOF && line.empty()) return std::nullopt;
  return line;
}

}  // namespace

std::optional<SelectionRecord> SelectionRecord::Load(const std::filesystem::path& directory) {
  // A pipe or device of that name must not hold up the start: it is no record.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenRegularFile(directory / kFileName).file, &std::fclose);
  if (!file) return std::nullopt;
  const std::optional<std::string> pathLine = ReadLine(file.get());
  if (!pathLine || !pathLine->starts_with(kPathKey)) return std::nullopt;
  std::optional<std::string> nextLine = ReadLine(file.get());
  SelectionRecord record;
  // Earlier versions wrote no digest line.
  if (nextLine && nextLine->starts_with(kSha256Key)) {
    // The digest is taken as written, without checking it here. IsFor later compares it byte for
    // byte.
    record.documentSha256 = nextLine->substr(kSha256Key.size());
    nextLine = ReadLine(file.get());
  }
  if (!nextLine || !nextLine->starts_with(kModulesKey)) return std::nullopt;

  record.documentPath = pathLine->substr(kPathKey.size());
  std::string error;
  const auto list = ParseModuleList(std::string_view(*nextLine).substr(kModulesKey.size()), error);
  // An "all" list is rejected because the record holds explicit indices only.
  if (record.documentPath.empty() || !list || list->all) return std::nullopt;
  for (unsigned index : list->indices) {
    // One index at or beyond kMaxModules discards the whole record, not just that index.
    if (index >= UpgradeDocument::kMaxModules) return std::nullopt;
    record.modules.push_back(static_cast<std::uint8_t>(index));
  }
  return record;
}

bool SelectionRecord::IsFor(std::string_view sha256) const {
  // An empty stored digest never matches anything, not even an empty argument.
  return !documentSha256.empty() && documentSha256 == sha256;
}

bool SelectionRecord::Rememberable() const {
  // The digest must be exactly 64 lower-case hex digits. A carriage return or line feed in the
  // path would split the path line, and Load would no longer read the file back.
  return !documentPath.empty() && documentSha256.size() == kSha256Digits && !modules.empty() &&
         documentPath.find_first_of("\r\n") == std::string::npos &&
         documentSha256.find_first_not_of("0123456789abcdef") == std::string::npos;
}

bool SelectionRecord::Save(const std::filesystem::path& directory, std::error_code& error) const {
  if (!Rememberable()) {
    error = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  std::string text = std::string(kPathKey) + documentPath + "\n" + std::string(kSha256Key) + documentSha256 + "\n" +
                     std::string(kModulesKey);
  // For example, modules {0, 2, 5} are written as "modules=0,2,5" with no spaces.
  for (std::size_t i = 0; i < modules.size(); ++i) text += (i == 0 ? "" : ",") + std::to_string(modules[i]);
  text += "\n";
  return WriteFileAtomically(directory / kFileName, text, error);
}

}  // namespace velmo::cli
