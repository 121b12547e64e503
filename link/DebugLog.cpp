/*
 * Holds one process-wide trace log, built on first use, with its sink behind a mutex and an atomic
 * flag that lets DebugLog skip formatting while the log is silent. A non-empty VELMO_DEBUG_LOG
 * installs a stderr sink at that first use, and SetDebugLog replaces it later.
 */
#include "DebugLog.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace velmo {
namespace {

struct Log {
  std::mutex lock;
  DebugSink sink;
  std::atomic<bool> enabled{false};

  Log() {
    const char* variable = std::getenv("VELMO_DEBUG_LOG");
    if (variable && *variable) {
      sink = [](std::string_view line) { std::fwrite(line.data(), 1, line.size(), stderr); };
      enabled = true;
    }
  }
};

Log& TheLog() {
  static Log log;
  return log;
}

}  // namespace

void SetDebugLog(DebugSink sink) {
  Log& log = TheLog();
  std::lock_guard guard(log.lock);
  log.enabled = static_cast<bool>(sink);
  log.sink = std::move(sink);
}

bool DebugLogEnabled() { return TheLog().enabled.load(std::memory_order_relaxed); }

void DebugLog(const char* format, ...) {
  Log& log = TheLog();
  if (!log.enabled.load(std::memory_order_relaxed)) return;
  char line[256];
  va_list arguments;
  va_start(arguments, format);
  int length = std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  if (length < 0) return;
  std::lock_guard guard(log.lock);
  // The sink is checked again under the lock because SetDebugLog may have emptied it after the
  // flag was read. A line longer than 255 characters is cut short, since vsnprintf returns the
  // untruncated length.
  if (log.sink)
    log.sink(std::string_view(line, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof line - 1)));
}

}  // namespace velmo
