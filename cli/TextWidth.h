#pragma once
// How wide a UTF-8 text is on a terminal: East Asian characters take two columns.
#include <cstddef>
#include <string>
#include <string_view>

namespace velmo::cli {

std::size_t DisplayWidth(std::string_view text);
// The longest start of `text` that takes at most `width` columns, cut at a character.
std::string FitWidth(std::string_view text, std::size_t width);
// `text` fitted into `width` columns and padded with spaces to fill them.
std::string PadRight(std::string_view text, std::size_t width);

}  // namespace velmo::cli
