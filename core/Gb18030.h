#pragma once
// Decoding of GB18030 text (a superset of the code page the tool's texts were
// written in) into UTF-8. One implementation per platform.
#include <string>
#include <string_view>

namespace velmo {

// Bytes that do not decode become U+FFFD. An incomplete sequence at the very
// end is dropped when `dropIncompleteTail` (the text was cut there) and
// replaced otherwise. The result is always valid UTF-8.
std::string DecodeGb18030(std::string_view raw, bool dropIncompleteTail);

// False where the system's converter knows only the two-byte subset (code
// page 936): a four-byte character then shows as one replacement.
bool DecodesFourByteGb18030();

}  // namespace velmo
