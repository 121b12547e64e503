#pragma once
// The plain image of the scanner's two information sectors: bytes 0..255 the
// application sector (scanner address 0x3FE00), bytes 256..511 the host sector
// (0x3FF00). It identifies the unit and carries the fields that belong to the
// scanner through an upgrade of the sector modules.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "BlockCodec.h"

namespace velmo {

enum class Sector { Application, Host };

class ScannerInfoBlock {
 public:
  static constexpr std::size_t kSize = 2 * kBlockSize;
  static constexpr std::uint8_t kResetByte = 0xA5;

  // The sector a module carries: index 1 the application sector, index 2 the
  // host sector, both only in target 1. Any other module carries none.
  static std::optional<Sector> SectorOfModule(std::size_t moduleIndex, std::uint8_t target);
  // Positions within a sector that keep the scanner's value when the sector module is written.
  static bool IsKeptPosition(Sector sector, std::size_t position);

  void Reset();
  // Decodes a sector as read from the scanner into its half.
  void StoreSector(Sector sector, std::span<const std::uint8_t, kBlockSize> encoded);

  bool SeriesAccepted() const;  // the series byte names a <128> unit
  bool IdentityBlank() const;   // identity bytes all zero and host number unset
  std::uint8_t SeriesByte() const;
  int VersionNumber() const;  // 100 + series byte, for messages
  std::array<std::uint8_t, 8> IdentityBytes() const;
  std::uint16_t HostNumber() const;
  // The raw version and date texts of a sector, up to the first zero byte.
  std::string VersionText(Sector sector) const;
  std::string DateText(Sector sector) const;

  // Puts the scanner's own bytes at the kept positions of an encoded sector
  // frame, then keeps the plain form of the merged frame as the half.
  void MergeIntoFrame(Sector sector, std::span<std::uint8_t, kBlockSize> encodedFrame);
  // A read-back difference at a kept position is no mismatch.
  static bool IsExempt(Sector sector, std::size_t position) { return IsKeptPosition(sector, position); }

  // Records the first 11 bytes of the document's date field and the first 10
  // of its version field in the sector of the document's kind, encodes that
  // half in place and returns it as the data of the closing write-back.
  Block RecordDocument(Sector sector, std::span<const char> dateField, std::span<const char> versionField);

  const std::array<std::uint8_t, kSize>& Bytes() const { return bytes_; }
  std::span<std::uint8_t, kBlockSize> Half(Sector sector);

 private:
  std::array<std::uint8_t, kSize> bytes_{};
};

}  // namespace velmo
