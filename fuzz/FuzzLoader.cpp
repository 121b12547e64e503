// Arbitrary bytes as an upgrade document. A document the loader refuses must
// come with a message; a document it accepts must hold everything its table
// promises, because the session later reads each module block by block and
// sends it without further checks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "DisplayText.h"
#include "DocumentFormat.h"
#include "Frame.h"
#include "ScannerInfoBlock.h"
#include "UpgradeDocument.h"

namespace {

using velmo::ModuleEntry;
using velmo::UpgradeDocument;

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_loader: %s\n", what);
  std::abort();
}

// The window shows these; whatever the bytes, the text must be valid.
void Show(std::string_view raw) { Require(velmo::IsValidUtf8(velmo::DisplayText(raw)), "display text not UTF-8"); }

void CheckTable(const UpgradeDocument& doc, std::size_t fileSize) {
  const auto& modules = doc.Modules();
  Require(!modules.empty() && modules.size() <= UpgradeDocument::kMaxModules, "module count out of range");
  std::uint64_t next = velmo::docformat::DirectoryEnd(modules.size());
  for (const ModuleEntry& m : modules) {
    Require(m.target == 1 || m.target == 2, "target neither 1 nor 2");
    Require(m.id <= 0xFFFF, "id above 16 bits");
    Require(m.name.size() < velmo::docformat::kNameFieldSize, "name longer than its field");
    Require(m.name.find('\0') == std::string::npos, "name holds a zero byte");
    Require(m.offset >= next, "module overlaps the directory or the module before");
    Require(std::uint64_t{m.offset} + m.length <= fileSize, "module runs past the end of the file");
    next = std::uint64_t{m.offset} + m.length;
    Show(m.name);
  }
  Require(next == fileSize, "the last module does not run to the end of the file");
  Show(doc.Date());
  Show(doc.Version());
}

// As the session does: position once per module, then 256-byte blocks, the
// two sector modules merged with the scanner's own fields.
void SendEveryModule(UpgradeDocument& doc) {
  velmo::ScannerInfoBlock block;
  block.Reset();
  const auto& modules = doc.Modules();
  for (std::size_t index = 0; index < modules.size(); ++index) {
    const ModuleEntry& m = modules[index];
    Require(doc.Seek(m.offset), "module offset cannot be reached");
    const auto sector = velmo::ScannerInfoBlock::SectorOfModule(index, m.target);
    // A module without data still goes out as one block of filling.
    std::uint32_t done = 0;
    do {
      velmo::Block data;
      const std::uint32_t size = std::min<std::uint32_t>(m.length - done, velmo::kBlockSize);
      Require(doc.Read(std::span(data.data(), size)) == size, "module data ran out");
      if (sector && size == velmo::kBlockSize) block.MergeIntoFrame(*sector, data);
      const velmo::Frame frame = velmo::frames::WriteBlock(std::span(data.data(), size));
      Require(frame.length == 3 + velmo::kBlockSize, "block frame of the wrong length");
      done += size;
    } while (done < m.length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The loader reads through a stream; this one lies over a copy of the input.
  std::vector<std::uint8_t> bytes(data, data + size);
  bytes.reserve(1);  // a buffer even for empty input
  std::FILE* file = fmemopen(bytes.data(), size, "rb");
  Require(file != nullptr, "fmemopen failed");

  std::unique_ptr<UpgradeDocument> doc;
  const velmo::LoadResult result = UpgradeDocument::Open(file, "FUZZ.BIN", doc);
  if (!result.Loaded()) {
    Require(doc == nullptr, "refused document left open");
    Require(!result.message.empty(), "refusal without a message");
    Require(velmo::IsValidUtf8(result.message), "refusal message not UTF-8");
    return 0;
  }
  Require(doc != nullptr, "loaded without a document");
  CheckTable(*doc, size);
  SendEveryModule(*doc);
  return 0;
}
