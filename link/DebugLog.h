#pragma once
// Trace lines of the link for whoever debugs it. Silent unless the variable
// VELMO_DEBUG_LOG is set (lines go to stderr) or a sink is installed.
#include <functional>
#include <string_view>

// MinGW checks plain printf formats against the system runtime's, which lacks
// %zu; gnu_printf checks the standard ones. Clang knows printf alone.
#if defined(__clang__)
#define VELMO_PRINTF_LIKE(formatIndex, firstArgument) [[gnu::format(printf, formatIndex, firstArgument)]]
#else
#define VELMO_PRINTF_LIKE(formatIndex, firstArgument) [[gnu::format(gnu_printf, formatIndex, firstArgument)]]
#endif

namespace velmo {

using DebugSink = std::function<void(std::string_view line)>;

// Installs `sink` for every later line; an empty sink makes the log silent again.
void SetDebugLog(DebugSink sink);
bool DebugLogEnabled();
// printf-style; formats nothing while the log is silent.
VELMO_PRINTF_LIKE(1, 2) void DebugLog(const char* format, ...);

}  // namespace velmo
