#pragma once
// Writes upgrade documents: for tests, the fuzz corpus and the bundled samples.
// The builder writes what it is given; a document it makes is valid when its
// modules are (1 to 255 modules, texts within their fields;
// a module may hold no data).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "BlockCodec.h"
#include "Operation.h"

namespace velmo {

struct BuilderModule {
  std::uint16_t id = 0;
  std::string name;                // at most 99 bytes are stored
  std::vector<std::uint8_t> data;  // stored as given: sector modules come already encoded
};

class DocumentBuilder {
 public:
  DocumentBuilder& SetKind(DocumentKind kind);
  DocumentBuilder& SetDate(std::string date);        // at most 19 bytes are stored
  DocumentBuilder& SetVersion(std::string version);  // at most 19 bytes are stored
  DocumentBuilder& Add(BuilderModule module);

  // Header and directory scrambled by file offset, module data in order after
  // them. Throws std::length_error beyond 32767 modules or 4 GiB.
  std::vector<std::uint8_t> Build() const;
  // Through a temporary file and a rename; false when it could not be written.
  bool WriteTo(const std::filesystem::path& path) const;

  DocumentKind Kind() const { return kind_; }
  const std::string& Date() const { return date_; }
  const std::string& Version() const { return version_; }
  const std::vector<BuilderModule>& Modules() const { return modules_; }

 private:
  DocumentKind kind_ = DocumentKind::Application;
  std::string date_;
  std::string version_;
  std::vector<BuilderModule> modules_;
};

// The form a sector module is stored in (position bit inversion within the
// sector); the same call turns it back into the plain sector.
Block EncodeSector(const Block& plain);

}  // namespace velmo
