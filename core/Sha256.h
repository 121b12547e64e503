#pragma once
// SHA-256 (FIPS 180-4), enough to name the exact document that went into a
// unit; a cryptographic library would be a large dependency for one digest.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmo {

class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  Sha256();
  void Update(std::span<const std::uint8_t> bytes);
  void Update(std::string_view text);
  // Ends the message; the object must not be updated afterwards.
  Digest Finish();

  static std::string Hex(const Digest& digest);
  static std::string HexOf(std::string_view text);
  // The digest of a whole file in lower-case hex, or nothing when it cannot be read.
  static std::optional<std::string> HexOfFile(const std::filesystem::path& path);

 private:
  void Compress(const std::uint8_t* chunk);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> pending_{};
  std::size_t pendingSize_ = 0;
  std::uint64_t totalBytes_ = 0;
};

}  // namespace velmo
