#include "ConsoleWriter.h"

#include <algorithm>

namespace velmo::cli {
namespace {

// The bytes a UTF-8 sequence starting with `lead` takes; 1 for a byte that starts none.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

// Where the last, unfinished character of `text` starts; text.size() when there is none.
std::size_t CutAt(std::string_view text) {
  const std::size_t lookBack = std::min<std::size_t>(text.size(), 3);
  for (std::size_t back = 1; back <= lookBack; ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: the lead is further back
    return SequenceLength(byte) > back ? text.size() - back : text.size();
  }
  return text.size();
}

}  // namespace

bool ConsoleWriter::Write(std::string_view utf8) {
  cut_.append(utf8);
  const std::size_t end = CutAt(cut_);
  const bool shown = Show(std::string_view(cut_).substr(0, end));
  cut_.erase(0, end);
  return shown;
}

bool ConsoleWriter::Finish() {
  const bool shown = Show(cut_);
  cut_.clear();
  return shown;
}

bool ConsoleWriter::Show(std::string_view utf8) {
  if (utf8.empty()) return true;
  const int size = static_cast<int>(utf8.size());
  // Without MB_ERR_INVALID_CHARS a byte that is not UTF-8 becomes U+FFFD.
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (length <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return system_.write(console_, wide);
}

}  // namespace velmo::cli
