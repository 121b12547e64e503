#include "AtomicFile.h"

#include <cstdio>
#include <random>
#include <string>
#include <system_error>

namespace velmo {
namespace {

constexpr int kNameAttempts = 8;  // a clash with another writer's temporary name is rare

std::filesystem::path TemporaryBeside(const std::filesystem::path& path) {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(generator()));
  std::filesystem::path temporary = path;
  temporary += suffix;
  return temporary;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::filesystem::path temporary = TemporaryBeside(path);
    // "x": never reuse a name another writer holds.
    std::FILE* file = std::fopen(temporary.string().c_str(), "wbx");
    if (!file) {
      std::error_code ec;
      if (std::filesystem::exists(temporary, ec)) continue;
      return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    std::error_code ec;
    if (written && flushed && closed) {
      std::filesystem::rename(temporary, path, ec);
      if (!ec) return true;
    }
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return false;
}

}  // namespace velmo
