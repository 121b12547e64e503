#include "Gb18030.h"

#include <iconv.h>

#include <cerrno>

namespace velmo {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Without a converter (a C library built without its character sets) text
// still shows: ASCII as it is, every other byte as a replacement.
std::string AsciiOnly(std::string_view raw) {
  std::string out;
  for (char c : raw) {
    if (static_cast<unsigned char>(c) < 0x80) {
      out += c;
    } else {
      out += kReplacement;
    }
  }
  return out;
}

}  // namespace

bool DecodesFourByteGb18030() { return true; }

std::string DecodeGb18030(std::string_view raw, bool dropIncompleteTail) {
  iconv_t converter = iconv_open("UTF-8", "GB18030");
  if (converter == reinterpret_cast<iconv_t>(-1)) return AsciiOnly(raw);

  std::string out;
  out.reserve(raw.size() * 3 / 2);
  char* in = const_cast<char*>(raw.data());  // iconv's signature; the input is only read
  std::size_t inLeft = raw.size();
  char chunk[4096];
  while (inLeft > 0) {
    char* produced = chunk;
    std::size_t room = sizeof chunk;
    const std::size_t result = iconv(converter, &in, &inLeft, &produced, &room);
    out.append(chunk, static_cast<std::size_t>(produced - chunk));
    if (result != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    if (errno == EINVAL) {  // an incomplete character at the end
      if (!dropIncompleteTail) out += kReplacement;
      break;
    }
    out += kReplacement;  // EILSEQ: skip one byte and go on
    ++in;
    --inLeft;
  }
  iconv_close(converter);
  return out;
}

}  // namespace velmo
