#include "DisplayText.h"

#include <cstdint>

#include "Gb18030.h"

namespace velmo {
namespace {

struct Utf8Scan {
  std::size_t validBytes = 0;   // length of the longest valid prefix
  bool incompleteTail = false;  // what follows it is the start of a character that the end cut off
};

// Allowed range of the second byte for each lead byte; later bytes are always 80..BF.
struct LeadRule {
  std::size_t length;
  std::uint8_t secondMin, secondMax;
};

LeadRule RuleFor(std::uint8_t lead) {
  if (lead < 0x80) return {1, 0, 0};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};  // no overlong forms
  if (lead == 0xED) return {3, 0x80, 0x9F};  // no surrogates
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};  // no overlong forms
  if (lead == 0xF4) return {4, 0x80, 0x8F};  // nothing above U+10FFFF
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  return {0, 0, 0};
}

Utf8Scan ScanUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    const LeadRule rule = RuleFor(bytes[i]);
    if (rule.length == 0) return {i, false};
    for (std::size_t k = 1; k < rule.length; ++k) {
      if (i + k == size) return {i, true};
      const std::uint8_t b = bytes[i + k];
      const bool fits = k == 1 ? (b >= rule.secondMin && b <= rule.secondMax) : (b >= 0x80 && b <= 0xBF);
      if (!fits) return {i, false};
    }
    i += rule.length;
  }
  return {size, false};
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) { return ScanUtf8(bytes).validBytes == bytes.size(); }

std::string DisplayText(std::string_view raw, TextEnd end) {
  const Utf8Scan scan = ScanUtf8(raw);
  if (scan.validBytes == raw.size()) return std::string(raw);
  const bool mayBeCut = end == TextEnd::MayBeCut;
  if (mayBeCut && scan.incompleteTail) return std::string(raw.substr(0, scan.validBytes));
  return DecodeGb18030(raw, mayBeCut);
}

}  // namespace velmo
