#pragma once
// The engine's texts are UTF-8; the system's window calls take UTF-16.
#include <string>
#include <string_view>

namespace velmo {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

}  // namespace velmo
