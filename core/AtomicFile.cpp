#include "AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

#include "NewFile.h"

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

std::error_code SystemError() { return {errno != 0 ? errno : EIO, std::generic_category()}; }

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::error_code& error) {
  error.clear();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::filesystem::path temporary = TemporaryBeside(path);
    std::FILE* file = CreateNewFile(temporary, error);
    if (!file) {
      std::error_code ignored;
      if (std::filesystem::exists(temporary, ignored)) continue;
      return false;
    }
    // A full disk may show only when the buffer is flushed or the file closed.
    errno = 0;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    if (!written) error = SystemError();
    written = written && FlushToDisk(file, error);
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    if (written && !closed) error = SystemError();
    if (written && closed) {
      const ReplaceOutcome outcome = ReplaceWithNewFile(temporary, path, error);
      // A temporary file kept is the only copy of the data: it stays for the operator.
      if (outcome != ReplaceOutcome::Failed) return outcome == ReplaceOutcome::Replaced;
    }
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return false;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code ignored;
  return WriteFileAtomically(path, bytes, ignored);
}

}  // namespace velmo
