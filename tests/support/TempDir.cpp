/*
 * Creates a uniquely named folder under the system's temporary directory, writes files into it,
 * lists their names, and removes the whole tree on destruction. The name carries a random number;
 * up to 16 names are tried before giving up.
 */
#include "TempDir.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>

namespace velmo::test {

TempDir::TempDir() {
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    path_ = std::filesystem::temp_directory_path() / ("velmo-test-" + std::to_string(random()));
    // create_directory returns false when the folder already exists, so a taken name is skipped,
    // never reused.
    if (std::filesystem::create_directory(path_)) return;
  }
  throw std::runtime_error("no temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(std::string_view name, const std::vector<std::uint8_t>& bytes) const {
  return Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string TempDir::Write(std::string_view name, std::string_view text) const {
  const std::filesystem::path file = path_ / name;
  // trunc replaces any existing file of that name, and binary writes the bytes unchanged.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // The stream state is checked after the write, so a failed open is caught here too.
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file.string();
}

std::vector<std::string> TempDir::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

}  // namespace velmo::test
