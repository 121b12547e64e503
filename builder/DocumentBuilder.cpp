/*
 * Builds an upgrade document in memory and writes it atomically. The setters collect the kind,
 * date text, version text and modules in order; Build then lays out a zeroed header and directory,
 * fills in the series number and its check word, the kind, both texts, the module count and each
 * module's id, name and data offset, inverts that region with InvertByOffset, and appends the
 * module data unchanged. EncodeSector applies the block inversion to a copy of a block.
 */
#include "DocumentBuilder.h"

#include <algorithm>
#include <stdexcept>

#include "AtomicFile.h"
#include "DocumentFormat.h"

namespace velmo {
namespace {

namespace fmt = docformat;

constexpr std::size_t kMaxCount = 32767;  // the count is a signed 16-bit field

// Little-endian: 0x1234 is written as 0x34 then 0x12.
void PutLe16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutLe32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Leaves room for the terminating zero; the rest of the field stays zero.
void PutText(std::vector<std::uint8_t>& out, std::size_t at, std::size_t fieldSize, const std::string& text) {
  // A text of fieldSize bytes or more keeps only its first fieldSize - 1 bytes, so the last byte
  // of the field stays zero.
  std::copy_n(text.begin(), std::min(text.size(), fieldSize - 1), out.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

DocumentBuilder& DocumentBuilder::SetKind(DocumentKind kind) {
  kind_ = kind;
  return *this;
}

DocumentBuilder& DocumentBuilder::SetDate(std::string date) {
  date_ = std::move(date);
  return *this;
}

DocumentBuilder& DocumentBuilder::SetVersion(std::string version) {
  version_ = std::move(version);
  return *this;
}

DocumentBuilder& DocumentBuilder::Add(BuilderModule module) {
  modules_.push_back(std::move(module));
  return *this;
}

std::vector<std::uint8_t> DocumentBuilder::Build() const {
  // Both size checks run before any byte is built and throw length_error, which reaches WriteTo's
  // caller as well.
  if (modules_.size() > kMaxCount) throw std::length_error("an upgrade document holds at most 32767 modules");
  const std::size_t directoryEnd = fmt::DirectoryEnd(modules_.size());
  std::uint64_t total = directoryEnd;
  for (const auto& module : modules_) total += module.data.size();
  // The total is summed in 64 bits so it cannot wrap before the check, which keeps the 32-bit data
  // offsets below valid.
  if (total > fmt::kMaxDocumentSize) throw std::length_error("an upgrade document is smaller than 4 GiB");

  std::vector<std::uint8_t> out(directoryEnd, 0);
  PutLe32(out, fmt::kSeriesOffset, fmt::kSeriesNumber);
  PutLe32(out, fmt::kCheckWordOffset, fmt::CheckWord(fmt::kSeriesNumber));
  out[fmt::kKindOffset] = static_cast<std::uint8_t>(kind_);
  PutText(out, fmt::kDateOffset, fmt::kTextFieldSize, date_);
  PutText(out, fmt::kVersionOffset, fmt::kTextFieldSize, version_);
  PutLe16(out, fmt::kCountOffset, static_cast<std::uint16_t>(modules_.size()));

  // Data starts right after the directory: with modules of 100 and 50 bytes, they get offsets
  // directoryEnd and directoryEnd + 100.
  std::uint32_t dataOffset = static_cast<std::uint32_t>(directoryEnd);
  for (std::size_t j = 0; j < modules_.size(); ++j) {
    const std::size_t entry = fmt::kHeaderSize + j * fmt::kEntrySize;
    PutLe16(out, entry + fmt::kEntryIdOffset, modules_[j].id);
    PutText(out, entry + fmt::kEntryNameOffset, fmt::kNameFieldSize, modules_[j].name);
    PutLe32(out, entry + fmt::kEntryDataOffset, dataOffset);
    dataOffset += static_cast<std::uint32_t>(modules_[j].data.size());
  }
  // Inverted before any data is appended, so only the header and directory are transformed.
  InvertByOffset(out, 0);

  // Growing to the full size once avoids reallocating while the module data is appended.
  out.reserve(static_cast<std::size_t>(total));
  for (const auto& module : modules_) out.insert(out.end(), module.data.begin(), module.data.end());
  return out;
}

bool DocumentBuilder::WriteTo(const std::filesystem::path& path) const {
  const std::vector<std::uint8_t> bytes = Build();
  // The bytes are handed over as a char view without being copied again.
  return WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Block EncodeSector(const Block& plain) {
  Block encoded = plain;
  InvertBlock(encoded);
  return encoded;
}

}  // namespace velmo
