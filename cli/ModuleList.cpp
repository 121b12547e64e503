/*
 * Parses the --modules text into sorted, distinct module indices or "all", then checks that list
 * against a document's module count. Items are separated by commas and are either an index or an
 * inclusive range "a-b", with spaces allowed around each number. Both functions report a problem
 * by returning nullopt and filling `error` with a message naming the option.
 */
#include "ModuleList.h"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace velmo::cli {
namespace {

// A document holds at most 255 modules; a larger index can only be a typo.
constexpr unsigned kLargestIndex = 65535;

// Only spaces are trimmed. A tab or other whitespace makes the item fail to parse.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::optional<unsigned> Index(std::string_view text) {
  text = Trim(text);
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Rejects an empty item, a sign or trailing text such as "3x", and values above 65535.
  // from_chars handles overflow by its error code.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value > kLargestIndex) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<ModuleList> ParseModuleList(std::string_view text, std::string& error) {
  ModuleList list;
  if (Trim(text) == "all") {
    list.all = true;
    return list;
  }
  std::size_t start = 0;
  // `<=` also visits the empty item after a trailing comma, or of empty text, so "1," or "" is
  // reported as an error.
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view item = text.substr(start, comma - start);
    const std::size_t dash = item.find('-');
    const auto first = Index(item.substr(0, dash));
    // "2-" fails because its empty second half is not an index, and "3-1" fails the order test
    // below.
    const auto last = dash == std::string_view::npos ? first : Index(item.substr(dash + 1));
    if (!first || !last || *last < *first) {
      error = "--modules: \"" + std::string(Trim(item)) +
              "\" is not a module index or a range such as 1-3 (expected a list like 0,2,5 or 1-3, or all)";
      return std::nullopt;
    }
    // "0-2,1" adds 0, 1, 2, 1; the sort and unique below reduce that to 0, 1, 2.
    for (unsigned i = *first; i <= *last; ++i) list.indices.push_back(i);
    start = comma + 1;
  }
  std::sort(list.indices.begin(), list.indices.end());
  list.indices.erase(std::unique(list.indices.begin(), list.indices.end()), list.indices.end());
  return list;
}

std::optional<std::vector<std::uint8_t>> SelectModules(const ModuleList& list, std::size_t moduleCount,
                                                       std::string& error) {
  std::vector<std::uint8_t> selection;
  if (list.all) {
    // "all" selects every index from 0 to moduleCount - 1, and none for an empty document.
    selection.resize(moduleCount);
    std::iota(selection.begin(), selection.end(), std::uint8_t{0});
    return selection;
  }
  for (unsigned index : list.indices) {
    // With an empty document any index fails here.
    if (index >= moduleCount) {
      error = "--modules: the document has no module " + std::to_string(index) + "; its modules are 0 to " +
              std::to_string(moduleCount - 1);
      return std::nullopt;
    }
    selection.push_back(static_cast<std::uint8_t>(index));
  }
  return selection;
}

}  // namespace velmo::cli
