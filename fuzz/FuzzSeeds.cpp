// fuzz_seeds DIR: writes the seed documents of the loader's fuzzer into DIR:
// the two samples, small sound documents of both kinds and damaged variants
// of them, so that the fuzzer starts next to every check of the loader.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

#include "BlockCodec.h"
#include "DocumentBuilder.h"
#include "DocumentFormat.h"
#include "PatternBytes.h"
#include "SampleDocuments.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fmt = velmo::docformat;

// Header and directory bytes are stored scrambled by their file offset.
void PutPlain(Bytes& doc, std::size_t at, std::uint64_t value, int width) {
  // Writes `width` bytes of `value` low byte first, each scrambled by InvertAt with its own
  // offset; bytes past the end are dropped, so an edit never grows a cut document. For example,
  // 256 at width 2 puts 0x00 and then 0x01 before scrambling.
  for (int i = 0; i < width; ++i, ++at) {
    if (at < doc.size()) doc[at] = velmo::InvertAt(static_cast<std::uint8_t>(value >> (8 * i)), at);
  }
}

void PutOffset(Bytes& doc, std::size_t index, std::uint32_t offset) {
  // The data-offset field of directory entry `index`, which follows the header at a fixed stride.
  PutPlain(doc, fmt::kHeaderSize + index * fmt::kEntrySize + fmt::kEntryDataOffset, offset, 4);
}

void Fill(Bytes& doc, std::size_t at, std::size_t size) {
  // Letters A to Z repeating, with no zero byte, so the field is left without a terminator.
  for (std::size_t i = 0; i < size; ++i) PutPlain(doc, at + i, 'A' + i % 26, 1);
}

Bytes Small(velmo::DocumentKind kind) {
  velmo::DocumentBuilder builder;
  builder.SetKind(kind).SetDate("2024.05.20").SetVersion("V1");
  // Three modules of ten pattern bytes each; the ids are not in ascending order, and 1025 does not
  // fit in one byte.
  for (std::uint16_t id : std::initializer_list<std::uint16_t>{255, 17, 1025})
    builder.Add({id, "M" + std::to_string(id), velmo::PatternBytes(10, id)});
  return builder.Build();
}

// A host document whose sector modules are full sectors, so the merge runs.
Bytes HostWithSectors() {
  velmo::DocumentBuilder builder;
  builder.SetKind(velmo::DocumentKind::Host).SetDate("2024.05.20").SetVersion("H1");
  builder.Add({1, "HOST", velmo::PatternBytes(20, 1)});
  // EncodeSector yields a whole Block, so each sector module fills exactly one full block.
  const velmo::Block application = velmo::EncodeSector(velmo::samples::ApplicationSector());
  const velmo::Block host = velmo::EncodeSector(velmo::samples::HostSector());
  builder.Add({2, "APP SECTOR", Bytes(application.begin(), application.end())});
  builder.Add({3, "HOST SECTOR", Bytes(host.begin(), host.end())});
  return builder.Build();
}

// The document arrives by value, so each edit works on its own copy and `app` stays intact for the
// next seed.
Bytes Edited(Bytes doc, const std::function<void(Bytes&)>& edit) {
  edit(doc);
  return doc;
}

bool Write(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream's state covers both a failed open and a failed write.
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: fuzz_seeds DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  // A failure here is not reported by itself; it surfaces as the first failing write.
  std::filesystem::create_directories(dir, ec);

  const Bytes app = Small(velmo::DocumentKind::Application);  // directory ends at 369, 399 bytes
  // With the application directory ending at 369 and the file at 399, the cut after 375 bytes
  // lands in the module data. Offsets 385 and then 380 run backwards, 300 falls before the
  // directory's end, and 0xFFFFFFFF lies past the end of the file.
  const std::vector<std::pair<const char*, Bytes>> seeds = {
      {"SAMPLE.BIN", velmo::samples::ApplicationDocument().Build()},
      {"SAMPLEX.BIN", velmo::samples::HostDocument().Build()},
      {"small-app.bin", app},
      {"small-host.bin", Small(velmo::DocumentKind::Host)},
      {"host-sectors.bin", HostWithSectors()},
      {"empty.bin", {}},
      {"header-cut.bin", Bytes(app.begin(), app.begin() + 30)},
      {"directory-cut.bin", Bytes(app.begin(), app.begin() + 200)},
      {"data-cut.bin", Bytes(app.begin(), app.begin() + 375)},
      {"check-word.bin", Edited(app, [](Bytes& d) { PutPlain(d, fmt::kCheckWordOffset, 0x08040289, 4); })},
      {"kind.bin", Edited(app, [](Bytes& d) { PutPlain(d, fmt::kKindOffset, 0x86, 1); })},
      {"count-zero.bin", Edited(app, [](Bytes& d) { PutPlain(d, fmt::kCountOffset, 0, 2); })},
      {"count-negative.bin", Edited(app, [](Bytes& d) { PutPlain(d, fmt::kCountOffset, 0xFFFF, 2); })},
      {"count-256.bin", Edited(app, [](Bytes& d) { PutPlain(d, fmt::kCountOffset, 256, 2); })},
      {"date-open.bin", Edited(app, [](Bytes& d) { Fill(d, fmt::kDateOffset, fmt::kTextFieldSize); })},
      {"name-open.bin", Edited(app, [](Bytes& d) { Fill(d, fmt::kHeaderSize + fmt::kEntryNameOffset, 100); })},
      {"offsets-descend.bin", Edited(app, [](Bytes& d) { PutOffset(d, 0, 385), PutOffset(d, 1, 380); })},
      {"offset-past-end.bin", Edited(app, [](Bytes& d) { PutOffset(d, 2, 0xFFFFFFFF); })},
      {"offset-in-directory.bin", Edited(app, [](Bytes& d) { PutOffset(d, 0, 300); })},
  };
  // The first seed that cannot be written stops the run with a failure.
  for (const auto& [name, bytes] : seeds) {
    if (!Write(dir / name, bytes)) {
      std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", (dir / name).string().c_str());
      return EXIT_FAILURE;
    }
  }
  return EXIT_SUCCESS;
}
