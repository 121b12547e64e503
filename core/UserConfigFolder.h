#pragma once
// The folder where this user's settings of the tool belong, by the platform's
// convention. Empty when the environment names none.
#include <filesystem>

namespace velmo {

std::filesystem::path UserConfigFolder();

}  // namespace velmo
