#pragma once
// An open, checked upgrade document: header, module table and the file the
// session reads module data from.
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ModuleDataSource.h"
#include "ModuleEntry.h"
#include "Operation.h"
#include "RegularFile.h"

namespace velmo {

enum class LoadStatus { Loaded, NoPath, CannotOpen, Foreign, OutOfMemory, Damaged };

struct LoadResult {
  LoadStatus status = LoadStatus::Loaded;
  std::string message;  // the exact text to show; empty when loaded
  bool beep = false;    // the default beep comes before a foreign-document message
  bool Loaded() const { return status == LoadStatus::Loaded; }
};

class UpgradeDocument final : public ModuleDataSource {
 public:
  static constexpr std::size_t kMaxModules = 255;  // the selection holds one-byte indices

  // Opens and checks the document at `path`; on refusal `document` stays null.
  static LoadResult Open(const std::string& path, std::unique_ptr<UpgradeDocument>& document);
  // The same check on a file already open for binary reading (any stream that
  // can seek, such as one over memory). Takes the file over: it stays open in
  // the document or is closed on refusal. `path` is used in the messages.
  static LoadResult Open(std::FILE* file, const std::string& path, std::unique_ptr<UpgradeDocument>& document);

  ~UpgradeDocument() override;
  UpgradeDocument(const UpgradeDocument&) = delete;
  UpgradeDocument& operator=(const UpgradeDocument&) = delete;

  DocumentKind Kind() const { return kind_; }
  const std::array<char, 20>& DateField() const { return date_; }
  const std::array<char, 20>& VersionField() const { return version_; }
  std::string Date() const;  // raw bytes up to the terminator
  std::string Version() const;
  const std::vector<ModuleEntry>& Modules() const { return modules_; }
  const std::string& Path() const { return path_; }
  // Whether the open file's size or modification time differ from when it was
  // checked: data sent from it may not be what was checked.
  bool ChangedSinceLoaded() const;

  bool Seek(std::uint32_t offset) override;
  std::size_t Read(std::span<std::uint8_t> out) override;

 private:
  UpgradeDocument() = default;

  // The steps of Open, in order; each returns its refusal, or Loaded to go on.
  LoadResult ReadHeader(std::size_t& moduleCount);
  LoadResult ReadDirectory(std::size_t moduleCount, std::uint64_t fileSize);
  LoadResult CheckLayout(std::uint64_t fileSize) const;
  void PlaceModules(std::uint64_t fileSize);  // lengths from consecutive offsets, then the address rule

  std::string path_;
  std::FILE* file_ = nullptr;
  std::optional<FileStamp> loadedStamp_;
  DocumentKind kind_ = DocumentKind::Application;
  std::array<char, 20> date_{};
  std::array<char, 20> version_{};
  std::vector<ModuleEntry> modules_;
};

}  // namespace velmo
