/*
 * Builds the two sample upgrade documents and the plain contents of the two information sectors
 * the host document carries, and writes both documents into a folder. The sector functions fill
 * zeroed blocks at fixed positions. HostDocument encodes those sectors with EncodeSector before
 * adding them as modules, while ApplicationDocument holds only pattern data.
 */
#include "SampleDocuments.h"

#include <algorithm>
#include <system_error>

#include "PatternBytes.h"

namespace velmo::samples {
namespace {

constexpr char kDate[] = "2024.05.20";
constexpr char kApplicationVersion[] = "V3.12";
constexpr char kHostVersion[] = "H2.40";

// Sector positions (plain form) of the fields a unit is identified by.
constexpr std::size_t kIdentity = 40;  // 8 bytes, not all zero
constexpr std::size_t kApplicationVersionAt = 90;
constexpr std::size_t kApplicationDateAt = 110;
constexpr std::size_t kScannerArea = 137;  // to the end of the sector
constexpr std::size_t kHostNumber = 0;     // big-endian, 0xFFFF would mean unset
constexpr std::size_t kHostVersionAt = 7;
constexpr std::size_t kHostDateAt = 17;
constexpr std::size_t kSeriesByte = 59;
constexpr std::uint8_t kSeries128 = 28;  // version 128

// Copies the text without a terminator and without a check against the block's end; because the
// sectors start zeroed, the bytes after each text stay zero.
void Put(Block& block, std::size_t at, std::string_view text) { std::ranges::copy(text, block.begin() + at); }

std::vector<std::uint8_t> Bytes(const Block& block) { return {block.begin(), block.end()}; }

}  // namespace

Block ApplicationSector() {
  Block sector{};
  Put(sector, kIdentity, "RQ128A01");
  sector[48] = 0x01;
  Put(sector, kApplicationVersionAt, kApplicationVersion);
  Put(sector, kApplicationDateAt, kDate);
  std::fill(sector.begin() + kScannerArea, sector.end(), 0xFF);
  return sector;
}

Block HostSector() {
  Block sector{};
  // The host number is written high byte first, so 0x00 then 0x80 make 128, not the unset 0xFFFF.
  sector[kHostNumber] = 0x00;
  sector[kHostNumber + 1] = 0x80;
  sector[2] = 0x01;
  Put(sector, kHostVersionAt, kHostVersion);
  Put(sector, kHostDateAt, kDate);
  sector[kSeriesByte] = kSeries128;
  return sector;
}

DocumentBuilder ApplicationDocument() {
  DocumentBuilder builder;
  builder.SetKind(DocumentKind::Application).SetDate(kDate).SetVersion(kApplicationVersion);
  // Each pattern is seeded with the module's id, so a module's data is the same on every build.
  builder.Add({255, "MAIN PROGRAM", PatternBytes(16 * 1024, 255)});
  builder.Add({17, "ENGINE SYSTEMS", PatternBytes(12 * 1024, 17)});
  builder.Add({1025, "BODY SYSTEMS", PatternBytes(8 * 1024, 1025)});
  return builder;
}

DocumentBuilder HostDocument() {
  DocumentBuilder builder;
  builder.SetKind(DocumentKind::Host).SetDate(kDate).SetVersion(kHostVersion);
  builder.Add({1, "HOST PROGRAM", PatternBytes(16 * 1024, 1)});
  // The sectors are stored in their encoded form, as BuilderModule expects for sector modules;
  // because EncodeSector undoes itself, decoding them gives ApplicationSector and HostSector back.
  builder.Add({2, "APPLICATION SECTOR", Bytes(EncodeSector(ApplicationSector()))});
  builder.Add({3, "HOST SECTOR", Bytes(EncodeSector(HostSector()))});
  builder.Add({4, "HOST FONTS", PatternBytes(4 * 1024, 4)});
  return builder;
}

bool WriteAll(const std::filesystem::path& directory) {
  std::error_code ec;
  // With an error code nothing is thrown, and a folder that already exists is no error.
  std::filesystem::create_directories(directory, ec);
  if (ec) return false;
  // The && stops at the first failure, so the host document is not written when the application
  // document could not be.
  return ApplicationDocument().WriteTo(directory / kApplicationFile) && HostDocument().WriteTo(directory / kHostFile);
}

}  // namespace velmo::samples
