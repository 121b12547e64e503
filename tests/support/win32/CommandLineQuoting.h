#pragma once
// A Windows command line is one text: each argument quoted so that the C
// runtime's parser of the started program gives it back unchanged.
#include <string>

namespace velmo::test {

std::wstring QuotedArgument(const std::wstring& arg);
std::wstring WideText(const std::string& utf8);

}  // namespace velmo::test
