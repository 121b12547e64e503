#pragma once
// The process's working directory moved for one test, and moved back after it.
#include <filesystem>

namespace velmo::test {

class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& to) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(to);
  }
  ~WorkingDirectory() { std::filesystem::current_path(saved_); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path saved_;
};

}  // namespace velmo::test
