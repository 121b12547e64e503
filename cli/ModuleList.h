#pragma once
// The --modules option: module indices and ranges, "0,2,5" or "1-3", or "all".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::cli {

struct ModuleList {
  bool all = false;
  std::vector<unsigned> indices;  // ascending, each once
};

// Nullopt with `error` set when the text is not a list.
std::optional<ModuleList> ParseModuleList(std::string_view text, std::string& error);

// The selection for a document of `moduleCount` modules; nullopt with `error`
// set when the list names a module the document does not have.
std::optional<std::vector<std::uint8_t>> SelectModules(const ModuleList& list, std::size_t moduleCount,
                                                       std::string& error);

}  // namespace velmo::cli
