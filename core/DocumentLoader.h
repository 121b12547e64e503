#pragma once
// The loader's state that lives between Starts, shared by both front ends:
// the remembered path, the open document and the operator's module selection.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "UpgradeDocument.h"

namespace velmo {

class DocumentLoader {
 public:
  // Empty path refused; a path that differs from the remembered one (ignoring
  // case) replaces it and clears the selection, even if the load then fails;
  // the open document is closed; the new one opened and checked; an empty
  // selection becomes every module.
  LoadResult Load(std::string_view path);

  UpgradeDocument* Document() const { return document_.get(); }
  // For the session, which keeps the document open as long as it reads it.
  std::shared_ptr<UpgradeDocument> SharedDocument() const { return document_; }
  const std::vector<std::uint8_t>& Selection() const { return selection_; }
  void SetSelection(std::vector<std::uint8_t> selection) { selection_ = std::move(selection); }
  // The module list was cancelled: the table is let go and the next Start loads anew.
  void Close() { document_.reset(); }
  const std::string& RememberedPath() const { return rememberedPath_; }

 private:
  std::string rememberedPath_;
  std::shared_ptr<UpgradeDocument> document_;
  std::vector<std::uint8_t> selection_;
};

}  // namespace velmo
