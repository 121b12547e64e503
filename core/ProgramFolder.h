#pragma once
// The folder that holds the running program's executable. Empty when the
// system does not tell.
#include <filesystem>

namespace velmo {

std::filesystem::path ProgramFolder();

}  // namespace velmo
