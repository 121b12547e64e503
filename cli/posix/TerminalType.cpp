/*
 * An unset, empty or "dumb" TERM means plain lines; any other value draws escapes.
 */
#include "TerminalType.h"

#include <string_view>

namespace velmo::cli {

bool TermDrawsEscapes(const char* term) {
  return term != nullptr && !std::string_view(term).empty() && std::string_view(term) != "dumb";
}

}  // namespace velmo::cli
