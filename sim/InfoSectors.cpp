#include "InfoSectors.h"

#include <algorithm>

#include "ScannerInfoBlock.h"

namespace velmo {
namespace {

// Sector offsets of the fields the unit identifies itself with. The version and
// date texts are placed by the tool's own record operation, so both sides agree.
constexpr std::size_t kIdentityOffset = 40;   // application sector, 8 bytes
constexpr std::size_t kHostNumberOffset = 0;  // host sector, big-endian
constexpr std::size_t kSeriesOffset = 59;     // host sector

}  // namespace

std::uint8_t InfoSectors::OwnedByte(Sector sector, std::size_t position) {
  const unsigned salt = sector == Sector::Host ? 0x5B : 0x11;
  return static_cast<std::uint8_t>(position * 37 + salt);
}

InfoSectors::Encoded InfoSectors::Build(const ScannerIdentity& identity) {
  ScannerInfoBlock block;
  for (const Sector sector : {Sector::Application, Sector::Host}) {
    auto half = block.Half(sector);
    for (std::size_t p = 0; p < kBlockSize; ++p) {
      half[p] = ScannerInfoBlock::IsKeptPosition(sector, p) ? OwnedByte(sector, p) : 0x00;
    }
  }
  auto application = block.Half(Sector::Application);
  std::ranges::copy(identity.identity, application.begin() + kIdentityOffset);
  auto host = block.Half(Sector::Host);
  host[kHostNumberOffset] = static_cast<std::uint8_t>(identity.hostNumber >> 8);
  host[kHostNumberOffset + 1] = static_cast<std::uint8_t>(identity.hostNumber);
  host[kSeriesOffset] = identity.series;

  Encoded encoded;
  encoded.application =
      block.RecordDocument(Sector::Application, identity.applicationDate, identity.applicationVersion);
  encoded.host = block.RecordDocument(Sector::Host, identity.hostDate, identity.hostVersion);
  return encoded;
}

}  // namespace velmo
