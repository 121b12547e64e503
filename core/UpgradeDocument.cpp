/*
 * Opens an upgrade document and checks it before anything is sent. Open runs ReadHeader,
 * ReadDirectory, CheckLayout and PlaceModules in that order on one FILE. FileSize rewinds the file
 * to offset 0, and each read step continues where the previous one stopped, so the order cannot
 * change. The first refusal ends the load, and the half-built document is dropped, which closes
 * its file. A loaded document then serves module data through Seek and Read on that same open
 * file. PlaceModules gives each module its length and, through the address rule, its target and
 * scanner address.
 */
#include "UpgradeDocument.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <optional>
#include <system_error>

#include "BlockCodec.h"
#include "DisplayText.h"
#include "DocumentFormat.h"
#include "RegularFile.h"
#include "SeriesCode.h"
#include "Texts.h"
#include "Utf8Path.h"

namespace velmo {
namespace {

namespace fmt = docformat;

// Both readers take the least significant byte first.
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// --- Address rule: the first row that matches places the module. ---

constexpr std::uint32_t kMainProgramId = 255;
// The rows below are tried in order, so id 255 goes to this address even in a host document.
constexpr std::uint32_t kMainProgramAddress = 0x72300;  // in target 1
constexpr std::uint32_t kFirstBankId = 1024;            // ids from here name a whole bank of target 2
constexpr std::uint32_t kBankSize = 0x200000;           // one 2 MiB bank of target 2
constexpr std::uint32_t kSlotsPerBank = 16;             // application modules below id 1024
constexpr std::uint32_t kSlotSize = 0x8000;
constexpr std::uint32_t kSlotBase = 0x180000;  // the slots fill the bank's upper part
// Host documents place modules by directory position: program, application
// sector, host sector, then three more areas; later positions fall back to 0.
constexpr std::uint32_t kHostAddresses[] = {0x0, 0x3FE00, 0x3FF00, 0x40000, 0x48000, 0x79000};

struct AddressRow {
  bool (*matches)(std::uint32_t id, DocumentKind kind);
  std::uint8_t target;
  std::uint32_t (*address)(std::uint32_t id, std::size_t index);
};

// For an application module with id 17: (17/16)*0x200000 + (17%16)*0x8000 + 0x180000 = 0x388000,
// in target 2. For id 1025, the second row gives 0x200000 in target 2, whatever the document's
// kind.
constexpr AddressRow kAddressRule[] = {
    {[](std::uint32_t id, DocumentKind) { return id == kMainProgramId; }, 1,
     [](std::uint32_t, std::size_t) { return kMainProgramAddress; }},
    {[](std::uint32_t id, DocumentKind) { return id >= kFirstBankId; }, 2,
     [](std::uint32_t id, std::size_t) { return (id - kFirstBankId) * kBankSize; }},  // wraps to 32 bits
    {[](std::uint32_t, DocumentKind kind) { return kind == DocumentKind::Application; }, 2,
     [](std::uint32_t id, std::size_t) {
       return (id / kSlotsPerBank) * kBankSize + (id % kSlotsPerBank) * kSlotSize + kSlotBase;
     }},
    {[](std::uint32_t, DocumentKind kind) { return kind == DocumentKind::Host; }, 1,
     [](std::uint32_t, std::size_t index) { return index < std::size(kHostAddresses) ? kHostAddresses[index] : 0u; }},
};

// Every loaded document is either Application or Host, so one of the last two rows always matches
// once the first two have not.
void Place(ModuleEntry& entry, DocumentKind kind, std::size_t index) {
  for (const AddressRow& row : kAddressRule) {
    if (row.matches(entry.id, kind)) {
      entry.target = row.target;
      entry.address = row.address(entry.id, index);
      return;
    }
  }
}

// --- Refusals ---

LoadResult Refusal(LoadStatus status, std::string message, bool beep) {
  return LoadResult{status, std::move(message), beep};
}

LoadResult CannotOpen(const std::string& path, const std::string& reason) {
  return Refusal(LoadStatus::CannotOpen, texts::UnableToOpen(path, reason), false);
}

LoadResult Foreign(const std::string& path) { return Refusal(LoadStatus::Foreign, texts::ForeignDocument(path), true); }

LoadResult Damaged(const std::string& path, const std::string& detail) {
  return Refusal(LoadStatus::Damaged, path + " is damaged: " + detail + ".", true);
}

std::string Quoted(const char* bytes, std::size_t size) {
  return "\"" + DisplayText(std::string_view(bytes, size)) + "\"";
}

// A text field must end within its bytes; the message shows it as far as it goes.
std::optional<std::string> Unterminated(const char* field, std::size_t size, const std::string& what) {
  // memchr only confirms a zero exists somewhere in the field. Later code that reads the text as a
  // C string then stays inside the field.
  if (std::memchr(field, 0, size)) return std::nullopt;
  return what + " has no terminating zero within its " + std::to_string(size) + " bytes (it reads " +
         Quoted(field, size) + ")";
}

std::string ModuleName(std::size_t index, std::size_t count) {
  return "module " + std::to_string(index + 1) + " of " + std::to_string(count);
}

bool SeriesAccepted(std::uint32_t seriesNumber) {
  // The subtraction is done in long long, so a series number below the base gives a negative code
  // instead of wrapping. The range check comes before the narrowing to int.
  const long long code = static_cast<long long>(seriesNumber) - fmt::kSeriesCodeBase;
  return code >= INT_MIN && code <= INT_MAX && IsSeriesCode(kFamily128, static_cast<int>(code));
}

// Besides measuring, this leaves the file at offset 0, which ReadHeader relies on for its first
// read.
std::optional<std::uint64_t> FileSize(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return std::nullopt;
  const long size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(size);
}

// Stops at the first zero, or takes all 20 bytes when there is none.
std::string TextOf(const std::array<char, fmt::kTextFieldSize>& field) {
  return std::string(field.begin(), std::find(field.begin(), field.end(), '\0'));
}

std::string ShortHeader(std::size_t bytes) {
  if (bytes == 0) return "the file is empty";
  return "the file ends after " + std::to_string(bytes) + " bytes, inside the " + std::to_string(fmt::kHeaderSize) +
         "-byte header";
}

}  // namespace

// The document owns file_ from the moment Open stores it. Copying is deleted, so it is closed
// exactly once.
UpgradeDocument::~UpgradeDocument() {
  if (file_) std::fclose(file_);
}

LoadResult UpgradeDocument::Open(const std::string& path, std::unique_ptr<UpgradeDocument>& document) {
  // Reset first, so the caller holds null on every refusal, not a document from an earlier call.
  document.reset();
  const OpenedFile opened = OpenRegularFile(PathFromUtf8(path));
  if (opened.file == nullptr) return CannotOpen(path, opened.reason);
  return Open(opened.file, path, document);
}

LoadResult UpgradeDocument::Open(std::FILE* file, const std::string& path, std::unique_ptr<UpgradeDocument>& document) {
  document.reset();
  std::unique_ptr<UpgradeDocument> doc(new UpgradeDocument);
  // From here on, each early return destroys doc, and its destructor closes the file that Open
  // took over.
  doc->file_ = file;  // closed with `doc` on every refusal
  doc->path_ = path;
  doc->loadedStamp_ = StampOf(file);

  const std::optional<std::uint64_t> fileSize = FileSize(file);
  // errno is still the one set by the failed fseek or ftell inside FileSize.
  if (!fileSize) return CannotOpen(path, std::generic_category().message(errno));
  std::size_t moduleCount = 0;
  if (LoadResult refused = doc->ReadHeader(moduleCount); !refused.Loaded()) return refused;
  if (LoadResult refused = doc->ReadDirectory(moduleCount, *fileSize); !refused.Loaded()) return refused;
  if (LoadResult refused = doc->CheckLayout(*fileSize); !refused.Loaded()) return refused;
  doc->PlaceModules(*fileSize);

  document = std::move(doc);
  return LoadResult{};
}

bool UpgradeDocument::ChangedSinceLoaded() const {
  if (!loadedStamp_) return false;  // nothing to compare with: no claim either way
  const std::optional<FileStamp> now = StampOf(file_);
  // Also false when the current stamp cannot be read, since only two known stamps that differ
  // count as a change.
  return now && *now != *loadedStamp_;
}

LoadResult UpgradeDocument::ReadHeader(std::size_t& moduleCount) {
  std::array<std::uint8_t, fmt::kHeaderSize> header{};
  const std::size_t headerRead = std::fread(header.data(), 1, header.size(), file_);
  // Only the bytes actually read are inverted, so a short file is decoded just as far as it goes.
  InvertByOffset(std::span(header.data(), headerRead), 0);

  // The series and check word are tested before the file's length is judged. A file that reaches
  // at least this far but has the wrong series is called foreign, not damaged.
  if (headerRead < fmt::kKindOffset) return Damaged(path_, ShortHeader(headerRead));
  const std::uint32_t seriesNumber = Le32(&header[fmt::kSeriesOffset]);
  if (!SeriesAccepted(seriesNumber) || Le32(&header[fmt::kCheckWordOffset]) != fmt::CheckWord(seriesNumber)) {
    return Foreign(path_);
  }
  if (headerRead <= fmt::kKindOffset) return Damaged(path_, ShortHeader(headerRead));
  const std::uint8_t kind = header[fmt::kKindOffset];
  if (kind != static_cast<std::uint8_t>(DocumentKind::Application) &&
      kind != static_cast<std::uint8_t>(DocumentKind::Host)) {
    return Foreign(path_);
  }
  kind_ = static_cast<DocumentKind>(kind);
  if (headerRead < fmt::kHeaderSize) return Damaged(path_, ShortHeader(headerRead));

  std::memcpy(date_.data(), &header[fmt::kDateOffset], fmt::kTextFieldSize);
  std::memcpy(version_.data(), &header[fmt::kVersionOffset], fmt::kTextFieldSize);
  // The count is read as signed 16 bits, so raw 0xFFFF becomes -1 and is reported as damaged, not
  // as 65535 modules.
  const int count = static_cast<std::int16_t>(Le16(&header[fmt::kCountOffset]));
  // A count of zero is treated as a sign of another kind of file, not as damage.
  if (count == 0) return Foreign(path_);
  if (count < 0) {
    return Damaged(path_, "the module count is " + std::to_string(count) + "; a document holds 1 to " +
                              std::to_string(kMaxModules) + " modules");
  }
  if (static_cast<std::size_t>(count) > kMaxModules) {
    return Damaged(path_, "the module directory lists " + std::to_string(count) + " modules, more than the " +
                              std::to_string(kMaxModules) + " this program can select");
  }
  if (auto bad = Unterminated(date_.data(), date_.size(), "the date field")) return Damaged(path_, *bad);
  if (auto bad = Unterminated(version_.data(), version_.size(), "the version field")) return Damaged(path_, *bad);
  moduleCount = static_cast<std::size_t>(count);
  return LoadResult{};
}

LoadResult UpgradeDocument::ReadDirectory(std::size_t moduleCount, std::uint64_t fileSize) {
  // Sized against the file before anything is allocated for it.
  const std::size_t directoryEnd = fmt::DirectoryEnd(moduleCount);
  // directoryEnd is the header plus one entry per module. The file must hold at least that much
  // before the directory buffer is sized.
  if (fileSize < directoryEnd) {
    return Damaged(path_, "the module directory runs past the end of the file (needs " + std::to_string(directoryEnd) +
                              " bytes, the file has " + std::to_string(fileSize) + ")");
  }
  if (fileSize > fmt::kMaxDocumentSize) {
    return Damaged(path_,
                   "the file has " + std::to_string(fileSize) + " bytes, more than 32-bit module offsets can reach");
  }

  std::vector<std::uint8_t> directory;
  try {
    directory.resize(directoryEnd - fmt::kHeaderSize);
    modules_.resize(moduleCount);
  } catch (const std::bad_alloc&) {
    // Running out of memory is its own status, with no beep, not a damaged file.
    return Refusal(LoadStatus::OutOfMemory, std::string(texts::kMemoryNotSufficient), false);
  }
  if (std::fread(directory.data(), 1, directory.size(), file_) != directory.size()) {
    return Damaged(path_, "the module directory could not be read to its end");
  }
  // kHeaderSize gives the directory's position in the file, just as the header's inversion was
  // given 0.
  InvertByOffset(directory, fmt::kHeaderSize);

  for (std::size_t j = 0; j < moduleCount; ++j) {
    const std::uint8_t* entry = directory.data() + j * fmt::kEntrySize;
    const char* name = reinterpret_cast<const char*>(entry + fmt::kEntryNameOffset);
    // The name is checked for its zero before assign(name) reads up to that zero.
    if (auto bad = Unterminated(name, fmt::kNameFieldSize, "the name of " + ModuleName(j, moduleCount))) {
      return Damaged(path_, *bad);
    }
    ModuleEntry& module = modules_[j];
    module.id = Le16(entry + fmt::kEntryIdOffset);
    module.name.assign(name);
    module.offset = Le32(entry + fmt::kEntryDataOffset);
  }
  return LoadResult{};
}

// Example: offsets 0x400, 0x400 and 0x900 in a file of 0x900 bytes pass this check. The first and
// last modules then hold no data.
LoadResult UpgradeDocument::CheckLayout(std::uint64_t fileSize) const {
  // Modules follow one another inside the file. One that begins where the
  // next one does, or at the end of the file, holds no data: the session
  // still sends it as one block of filling.
  const std::size_t moduleCount = modules_.size();
  const std::size_t directoryEnd = fmt::DirectoryEnd(moduleCount);
  for (std::size_t j = 0; j < moduleCount; ++j) {
    const ModuleEntry& module = modules_[j];
    const std::string where = ModuleName(j, moduleCount) + " begins at offset " + std::to_string(module.offset);
    if (module.offset < directoryEnd) {
      return Damaged(path_, where + ", inside the header and module directory (they end at offset " +
                                std::to_string(directoryEnd) + ")");
    }
    if (module.offset > fileSize) {
      return Damaged(path_, where + ", but the file has only " + std::to_string(fileSize) + " bytes");
    }
    // Equal offsets pass; only a decrease is refused. Together with the two checks above, this
    // keeps every offset between directoryEnd and fileSize, in non-decreasing order.
    if (j > 0 && module.offset < modules_[j - 1].offset) {
      return Damaged(path_, where + ", before module " + std::to_string(j) + " at offset " +
                                std::to_string(modules_[j - 1].offset) +
                                " (modules must follow one another in the file)");
    }
  }
  return LoadResult{};
}

void UpgradeDocument::PlaceModules(std::uint64_t fileSize) {
  for (std::size_t j = 0; j < modules_.size(); ++j) {
    ModuleEntry& module = modules_[j];
    // The last module runs to the end of the file. With offsets 0x400 and 0x1400 in a 0x2000-byte
    // file, the lengths are 0x1000 and 0xC00. CheckLayout guarantees the difference is never
    // negative.
    const std::uint64_t end = j + 1 < modules_.size() ? modules_[j + 1].offset : fileSize;
    module.length = static_cast<std::uint32_t>(end - module.offset);
    Place(module, kind_, j);
  }
}

std::string UpgradeDocument::Date() const { return TextOf(date_); }

std::string UpgradeDocument::Version() const { return TextOf(version_); }

bool UpgradeDocument::Seek(std::uint32_t offset) {
  if (!file_) return false;
  // Where long is 32 bits, an offset above LONG_MAX would turn negative when cast, so it is
  // refused instead.
  if constexpr (sizeof(long) < sizeof(std::uint64_t)) {  // 32-bit long: offsets past 2 GiB do not fit
    if (offset > static_cast<std::uint32_t>(LONG_MAX)) return false;
  }
  return std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0;
}

std::size_t UpgradeDocument::Read(std::span<std::uint8_t> out) {
  if (!file_) return 0;
  // May return fewer bytes than asked for at the end of the file or on a read error. The caller
  // has to compare the count.
  return std::fread(out.data(), 1, out.size(), file_);
}

}  // namespace velmo
