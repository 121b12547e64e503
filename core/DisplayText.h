#pragma once
// Document texts and README.TXT are raw bytes; for display they are UTF-8 when
// valid and GB18030 otherwise.
#include <string>
#include <string_view>

namespace velmo {

bool IsValidUtf8(std::string_view bytes);
std::string DisplayText(std::string_view raw);  // always valid UTF-8

}  // namespace velmo
