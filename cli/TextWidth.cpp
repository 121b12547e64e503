/*
 * Measures and trims UTF-8 text by terminal columns. Each loop decodes one character at a time and
 * asks WidthOf for 1 or 2 columns, so a cut always falls between characters. PadRight builds on
 * FitWidth and DisplayWidth.
 */
#include "TextWidth.h"

#include <algorithm>

namespace velmo::cli {
namespace {

// Length of the UTF-8 sequence that starts with `lead`; 1 for a stray byte.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

char32_t Decode(std::string_view text, std::size_t at, std::size_t length) {
  // The lead byte keeps 7, 5, 4 or 3 bits for lengths 1 to 4: C3 A9 gives 0x03, then (0x03 << 6) |
  // 0x29 = 0xE9, one column wide.
  char32_t c = static_cast<unsigned char>(text[at]) & (length == 1 ? 0x7F : 0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  return c;
}

std::size_t WidthOf(char32_t c) {
  // Hangul, CJK, full-width forms: two columns.
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                    (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                    (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
  return wide ? 2 : 1;
}

}  // namespace

std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  for (std::size_t at = 0; at < text.size();) {
    // The min keeps a sequence cut short at the end of the text from reading past it.
    const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
    width += WidthOf(Decode(text, at, length));
    at += length;
  }
  return width;
}

std::string FitWidth(std::string_view text, std::size_t width) {
  std::size_t used = 0, at = 0;
  while (at < text.size()) {
    const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
    const std::size_t w = WidthOf(Decode(text, at, length));
    // With width 3, "升级" stops after the first character: 2 + 2 would exceed 3, so three bytes are
    // kept.
    if (used + w > width) break;
    used += w;
    at += length;
  }
  return std::string(text.substr(0, at));
}

std::string PadRight(std::string_view text, std::size_t width) {
  std::string fitted = FitWidth(text, width);
  // FitWidth never uses more than `width` columns, so this subtraction cannot wrap.
  fitted.append(width - DisplayWidth(fitted), ' ');
  return fitted;
}

}  // namespace velmo::cli
