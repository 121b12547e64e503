#include "DocumentLoader.h"

#include <algorithm>
#include <numeric>

#include "Texts.h"

namespace velmo {
namespace {

// Paths are compared as the operator types them: letters in either case name the same document.
bool SamePathIgnoringCase(std::string_view a, std::string_view b) {
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  return std::ranges::equal(a, b, [&](char x, char y) {
    return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
  });
}

}  // namespace

LoadResult DocumentLoader::Load(std::string_view path) {
  if (path.empty()) return LoadResult{LoadStatus::NoPath, std::string(texts::kInputDocument), false};

  if (!SamePathIgnoringCase(path, rememberedPath_)) {
    rememberedPath_ = path;
    selection_.clear();
  }
  document_.reset();

  std::unique_ptr<UpgradeDocument> opened;
  LoadResult result = UpgradeDocument::Open(std::string(path), opened);
  if (!result.Loaded()) return result;
  document_ = std::move(opened);

  // The same document may have changed on disk since the choice was made:
  // a kept choice never names a module the table no longer has.
  const std::size_t count = document_->Modules().size();
  std::erase_if(selection_, [count](std::uint8_t index) { return index >= count; });
  if (selection_.empty()) {
    selection_.resize(count);
    std::iota(selection_.begin(), selection_.end(), std::uint8_t{0});
  }
  return result;
}

}  // namespace velmo
