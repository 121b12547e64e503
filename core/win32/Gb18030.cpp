// Windows: the system's converter, one character at a time, so that a byte
// it cannot take costs one replacement and not the whole text. Code page
// 54936 is GB18030; where it is missing (Wine has none) code page 936, the
// two-byte subset the scanner's documents are written in, decodes instead.
#include "Gb18030.h"

#include <windows.h>

#include <cstdint>

namespace velmo {
namespace {

constexpr UINT kGb18030CodePage = 54936;
constexpr UINT kGbkCodePage = 936;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

UINT DecodingCodePage() {
  static const UINT codePage = ::IsValidCodePage(kGb18030CodePage) ? kGb18030CodePage : kGbkCodePage;
  return codePage;
}

bool IsLead(std::uint8_t b) { return b >= 0x81 && b <= 0xFE; }
bool IsDigit(std::uint8_t b) { return b >= 0x30 && b <= 0x39; }
bool IsTrail(std::uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE); }

enum class Shape { Character, Invalid, CutShort };

struct Piece {
  Shape shape;
  std::size_t length;
};

// The length of the character at the start of `rest` by the encoding's byte
// ranges alone: one ASCII byte, a lead with a trail, or lead, digit, lead, digit.
Piece NextPiece(std::string_view rest) {
  const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(rest[i]); };
  if (at(0) < 0x80) return {Shape::Character, 1};
  if (!IsLead(at(0))) return {Shape::Invalid, 1};
  if (rest.size() < 2) return {Shape::CutShort, rest.size()};
  if (IsTrail(at(1))) return {Shape::Character, 2};
  if (!IsDigit(at(1))) return {Shape::Invalid, 1};
  if (rest.size() < 3) return {Shape::CutShort, rest.size()};
  if (!IsLead(at(2))) return {Shape::Invalid, 1};
  if (rest.size() < 4) return {Shape::CutShort, rest.size()};
  if (!IsDigit(at(3))) return {Shape::Invalid, 1};
  return {Shape::Character, 4};
}

// One character into UTF-8; false when the code page has no such character.
bool AppendDecoded(std::string_view character, std::string& out) {
  wchar_t wide[2];
  const int wideLength = ::MultiByteToWideChar(DecodingCodePage(), MB_ERR_INVALID_CHARS, character.data(),
                                               static_cast<int>(character.size()), wide, 2);
  if (wideLength <= 0) return false;
  char utf8[8];
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide, wideLength, utf8, sizeof utf8, nullptr, nullptr);
  if (length <= 0) return false;
  out.append(utf8, static_cast<std::size_t>(length));
  return true;
}

}  // namespace

bool DecodesFourByteGb18030() { return DecodingCodePage() == kGb18030CodePage; }

std::string DecodeGb18030(std::string_view raw, bool dropIncompleteTail) {
  std::string out;
  out.reserve(raw.size() * 3 / 2);
  std::size_t i = 0;
  while (i < raw.size()) {
    const Piece piece = NextPiece(raw.substr(i));
    if (piece.shape == Shape::CutShort) {
      if (!dropIncompleteTail) out += kReplacement;
      break;
    }
    const std::string_view character = raw.substr(i, piece.length);
    if (piece.length == 1 && piece.shape == Shape::Character) {
      out += character;
    } else if (piece.shape == Shape::Invalid || !AppendDecoded(character, out)) {
      // One unknown character is one replacement; a stray byte is skipped alone.
      out += kReplacement;
    }
    i += piece.length;
  }
  return out;
}

}  // namespace velmo
