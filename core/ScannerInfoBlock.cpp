/*
 * Keeps the plain image of both information sectors and reads the unit's identity, host number,
 * series byte and text fields from fixed offsets in it. Going to and from the scanner's encoded
 * form is InvertBlock applied in place to one 256-byte half. StoreSector applies it after copying
 * encoded bytes in. RecordDocument applies it to the plain half and leaves that half encoded.
 * MergeIntoFrame applies it twice, so the half ends plain. The kept-position tables drive both the
 * merge of the unit's bytes into written frames and the exemption of those bytes from read-back
 * comparison.
 */
#include "ScannerInfoBlock.h"

#include <algorithm>

#include "SeriesCode.h"

namespace velmo {
namespace {

struct Range {
  std::size_t first;
  std::size_t last;  // inclusive
};

// Kept positions within each sector: the scanner's identity-related fields
// survive a rewrite of the sector module.
constexpr Range kKeptApplication[] = {{48, 48}, {90, 99}, {110, 120}, {125, 125}, {137, 255}};
// Positions count within one sector, 0..255. The text fields lie inside kept ranges: application
// version 90..99 and date 110..120; host version 263..272 and date 273..283, which are host
// positions 7..16 and 17..27.
constexpr Range kKeptHost[] = {{0, 2}, {7, 16}, {17, 27}};

// Block offsets of the fields the tool reads or writes.
constexpr std::size_t kIdentityFirst = 40, kIdentityLast = 47;
// These offsets count from the start of the 512-byte image, so values of 256 and above fall in the
// host half. The host number is stored high byte first, e.g. 0x01 then 0x2C reads as 300.
constexpr std::size_t kHostNumberHigh = 256, kHostNumberLow = 257;
constexpr std::size_t kSeriesByte = 315;
constexpr std::size_t kDateLength = 11, kVersionLength = 10;
constexpr std::size_t kApplicationDate = 110, kApplicationVersion = 90;
constexpr std::size_t kHostDate = 273, kHostVersion = 263;

std::size_t HalfOffset(Sector sector) { return sector == Sector::Application ? 0 : kBlockSize; }

// Pads with zero bytes when the field is shorter than count and drops anything past count: "V1"
// with count 10 gives 'V', '1' and eight zeros.
void CopyText(std::span<const char> field, std::size_t count, std::uint8_t* out) {
  for (std::size_t i = 0; i < count; ++i) out[i] = i < field.size() ? static_cast<std::uint8_t>(field[i]) : 0;
}

// Stops at the first zero byte within the field; a field with no zero byte yields all length
// bytes.
std::string TextAt(const std::array<std::uint8_t, ScannerInfoBlock::kSize>& bytes, std::size_t first,
                   std::size_t length) {
  const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(first);
  return std::string(begin, std::find(begin, begin + static_cast<std::ptrdiff_t>(length), 0));
}

}  // namespace

std::array<std::uint8_t, 8> ScannerInfoBlock::IdentityBytes() const {
  std::array<std::uint8_t, 8> identity{};
  std::copy_n(bytes_.begin() + kIdentityFirst, identity.size(), identity.begin());
  return identity;
}

std::uint16_t ScannerInfoBlock::HostNumber() const {
  return static_cast<std::uint16_t>(bytes_[kHostNumberHigh] << 8 | bytes_[kHostNumberLow]);
}

std::string ScannerInfoBlock::VersionText(Sector sector) const {
  return TextAt(bytes_, sector == Sector::Application ? kApplicationVersion : kHostVersion, kVersionLength);
}

std::string ScannerInfoBlock::DateText(Sector sector) const {
  return TextAt(bytes_, sector == Sector::Application ? kApplicationDate : kHostDate, kDateLength);
}

std::optional<Sector> ScannerInfoBlock::SectorOfModule(std::size_t moduleIndex, std::uint8_t target) {
  if (target != 1) return std::nullopt;
  if (moduleIndex == 1) return Sector::Application;
  if (moduleIndex == 2) return Sector::Host;
  return std::nullopt;
}

bool ScannerInfoBlock::IsKeptPosition(Sector sector, std::size_t position) {
  const std::span<const Range> ranges =
      sector == Sector::Application ? std::span<const Range>(kKeptApplication) : std::span<const Range>(kKeptHost);
  return std::ranges::any_of(ranges, [&](const Range& r) { return position >= r.first && position <= r.last; });
}

void ScannerInfoBlock::Reset() { bytes_.fill(kResetByte); }

std::span<std::uint8_t, kBlockSize> ScannerInfoBlock::Half(Sector sector) {
  return std::span<std::uint8_t, kBlockSize>(bytes_.data() + HalfOffset(sector), kBlockSize);
}

void ScannerInfoBlock::StoreSector(Sector sector, std::span<const std::uint8_t, kBlockSize> encoded) {
  auto half = Half(sector);
  std::ranges::copy(encoded, half.begin());
  InvertBlock(half);
}

bool ScannerInfoBlock::SeriesAccepted() const { return IsSeriesCode(kFamily128, bytes_[kSeriesByte]); }

bool ScannerInfoBlock::IdentityBlank() const {
  const bool identityZero = std::all_of(bytes_.begin() + kIdentityFirst, bytes_.begin() + kIdentityLast + 1,
                                        [](std::uint8_t b) { return b == 0; });
  return identityZero && bytes_[kHostNumberHigh] == 0xFF && bytes_[kHostNumberLow] == 0xFF;
}

std::uint8_t ScannerInfoBlock::SeriesByte() const { return bytes_[kSeriesByte]; }

int ScannerInfoBlock::VersionNumber() const { return 100 + bytes_[kSeriesByte]; }

void ScannerInfoBlock::MergeIntoFrame(Sector sector, std::span<std::uint8_t, kBlockSize> encodedFrame) {
  auto half = Half(sector);
  InvertBlock(half);
  for (std::size_t p = 0; p < kBlockSize; ++p) {
    if (IsKeptPosition(sector, p)) encodedFrame[p] = half[p];
  }
  std::ranges::copy(encodedFrame, half.begin());
  InvertBlock(half);
}

// The texts go into the plain half first; after the encode the half stays encoded, and only a
// later StoreSector of it gives back a plain form.
Block ScannerInfoBlock::RecordDocument(Sector sector, std::span<const char> dateField,
                                       std::span<const char> versionField) {
  const bool application = sector == Sector::Application;
  CopyText(dateField, kDateLength, bytes_.data() + (application ? kApplicationDate : kHostDate));
  CopyText(versionField, kVersionLength, bytes_.data() + (application ? kApplicationVersion : kHostVersion));
  auto half = Half(sector);
  InvertBlock(half);
  Block encoded;
  std::ranges::copy(half, encoded.begin());
  return encoded;
}

}  // namespace velmo
