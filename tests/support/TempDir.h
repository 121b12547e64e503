#pragma once
// A fresh folder per test, removed with everything in it afterwards.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Writes a file into the folder and returns its full path.
  std::string Write(std::string_view name, const std::vector<std::uint8_t>& bytes) const;
  std::string Write(std::string_view name, std::string_view text) const;
  std::vector<std::string> Names() const;  // files in the folder, sorted

 private:
  std::filesystem::path path_;
};

}  // namespace velmo::test
