#pragma once
// The atomic replace and the record append over a table of file calls, so
// that tests can hold, refuse and fail them as other programs and the system
// do on Windows.
#include <filesystem>
#include <string_view>
#include <system_error>

#include "FileCalls.h"
#include "LineAppend.h"
#include "NewFile.h"

namespace velmo::win32 {

ReplaceOutcome ReplaceWithNewFileUsing(const FileCalls& calls, const std::filesystem::path& temporary,
                                       const std::filesystem::path& target, std::error_code& error);

AppendResult AppendLineUsing(const FileCalls& calls, const std::filesystem::path& path, std::string_view line);

}  // namespace velmo::win32
