#pragma once
// Document texts and README.TXT are raw bytes; for display they are UTF-8 when
// valid and GB18030 otherwise.
#include <string>
#include <string_view>

namespace velmo {

// Whether the text may have been cut short at a byte limit, splitting its last character.
enum class TextEnd { Complete, MayBeCut };

// Strict: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);
// Always valid UTF-8. With TextEnd::MayBeCut an incomplete last character is
// dropped instead of deciding the encoding or becoming U+FFFD.
std::string DisplayText(std::string_view raw, TextEnd end = TextEnd::Complete);

}  // namespace velmo
