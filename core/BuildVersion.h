#pragma once
// What every program answers to --version: the release and the commit built from.
#include <string>
#include <string_view>

namespace velmo {

// "PROGRAM VERSION (commit COMMIT)" and a line end; help2man reads the first words.
std::string VersionText(std::string_view program);
// "VERSION (commit COMMIT)" alone, as the record of a unit keeps it.
std::string ReleaseText();

}  // namespace velmo
