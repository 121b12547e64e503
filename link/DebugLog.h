#pragma once
// Trace lines of the link for whoever debugs it. Silent unless the variable
// VELMO_DEBUG_LOG is set (lines go to stderr) or a sink is installed.
#include <functional>
#include <string_view>

namespace velmo {

using DebugSink = std::function<void(std::string_view line)>;

// Installs `sink` for every later line; an empty sink makes the log silent again.
void SetDebugLog(DebugSink sink);
bool DebugLogEnabled();
// printf-style; formats nothing while the log is silent.
[[gnu::format(gnu_printf, 1, 2)]] void DebugLog(const char* format, ...);

}  // namespace velmo
