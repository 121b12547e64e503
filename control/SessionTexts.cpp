#include "SessionTexts.h"

#include <system_error>

#include "Texts.h"

namespace velmo::texts {

std::string LinkLost(std::uint32_t systemError) {
  std::string text(kComInterrupted);
  if (systemError == 0) return text + "\nThe serial port was disconnected (unplugged cable or adapter).";
  return text + "\nThe serial port failed: " +
         std::error_code(static_cast<int>(systemError), std::generic_category()).message() + ".";
}

std::string DocumentUnreadable(std::string_view path) {
  return "The upgrade document " + std::string(path) +
         " could not be read: it changed or was damaged after it was loaded.";
}

std::string DocumentChanged(std::string_view path) {
  return "The upgrade document " + std::string(path) +
         " changed during the transfer (its size or modification time is not what it was when it was loaded).";
}

}  // namespace velmo::texts
