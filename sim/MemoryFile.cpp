/*
 * Loads and saves the memories of both targets as one binary file: the magic text, then fixed-size
 * page records. Load checks the whole file's shape before decoding, and throws SimError at the
 * first bad record, so it returns only memories read in full. Save writes the pages of target 1,
 * then those of target 2, through WriteFileAtomically. The header is built in the same big-endian
 * order that Load decodes with BigEndian32.
 */
#include "MemoryFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "AtomicFile.h"
#include "BigEndian.h"
#include "SimError.h"

namespace velmo {
namespace {

// Layout: the magic, then one record per page: target (1 or 2), page number
// (big-endian, 4 bytes), the page's bytes.
constexpr std::string_view kMagic = "VSIMMEM1";
// Each record is one target byte, four page-number bytes and one page.
constexpr std::size_t kRecord = 1 + 4 + SparseMemory::kPageSize;

std::string Named(const std::filesystem::path& path, const std::string& cause) {
  return "memory file " + path.string() + ": " + cause;
}

}  // namespace

TargetMemories MemoryFile::Load(const std::filesystem::path& path) {
  // A folder cannot be read as a file, and a FIFO or device would block the start.
  std::error_code error;
  // The error_code overloads report failure through `error` instead of throwing, and then the
  // check turns into a SimError.
  if (!std::filesystem::is_regular_file(path, error)) {
    throw SimError(
        Named(path, std::filesystem::is_directory(path, error) ? "is a folder, not a file" : "is not a regular file"));
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SimError(Named(path, "cannot be opened for reading"));
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw SimError(Named(path, "read failed"));
  if (bytes.size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
    throw SimError(
        Named(path, "not a memory file of the simulator (its first bytes are not \"" + std::string(kMagic) + "\")"));
  }
  // Whatever follows the magic must be a whole number of records. A remainder means the file
  // stopped mid-page.
  if ((bytes.size() - kMagic.size()) % kRecord != 0) throw SimError(Named(path, "truncated: it ends inside a page"));

  TargetMemories memories;
  for (std::size_t at = kMagic.size(); at < bytes.size(); at += kRecord) {
    const std::uint8_t target = bytes[at];
    const std::string where = "page record at byte " + std::to_string(at);
    if (target != 1 && target != 2) throw SimError(Named(path, where + " names target " + std::to_string(target)));
    const std::uint32_t page = BigEndian32(std::span(bytes).subspan(at + 1).first<4>());
    // The limit is 2^32 / kPageSize, so the page's byte address page × kPageSize fits in 32 bits.
    if (page >= (std::uint64_t{1} << 32) / SparseMemory::kPageSize) {
      throw SimError(Named(path, where + " names a page beyond the 32-bit address space"));
    }
    // Target 1 goes to index 0 and target 2 to index 1.
    SparseMemory& memory = memories[target - 1u];
    // A repeated page is rejected, not left to overwrite the earlier one.
    if (memory.Pages().contains(page)) throw SimError(Named(path, where + " repeats a page"));
    Block block;
    // The page's bytes start five past the record, after the target and page number.
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at + 5), block.size(), block.begin());
    memory.SetPage(page, block);
  }
  return memories;
}

void MemoryFile::Save(const std::filesystem::path& path, const TargetMemories& memories) {
  std::string bytes(kMagic);
  // Targets are numbered from 1, matching the target byte Load accepts.
  for (std::uint8_t target = 1; target <= memories.size(); ++target) {
    for (const auto& [page, block] : memories[target - 1u].Pages()) {
      const char header[5] = {static_cast<char>(target), static_cast<char>(page >> 24), static_cast<char>(page >> 16),
                              static_cast<char>(page >> 8), static_cast<char>(page)};
      bytes.append(header, sizeof header);
      bytes.append(reinterpret_cast<const char*>(block.data()), block.size());
    }
  }
  // A failed write is raised as a SimError that names the file.
  if (!WriteFileAtomically(path, bytes)) throw SimError(Named(path, "cannot be written"));
}

}  // namespace velmo
