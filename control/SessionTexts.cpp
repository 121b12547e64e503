/*
 * Builds the session's longer failure texts from fixed phrases plus a port's system error, a
 * document path, or a module's block number and scanner addresses.
 */
#include "SessionTexts.h"

#include <cstdio>

#include "SystemErrorText.h"
#include "Texts.h"

namespace velmo::texts {

std::string LinkLost(std::uint32_t systemError) {
  std::string text(kComInterrupted);
  // A system error of 0 is taken as the port hanging up rather than a failed call.
  if (systemError == 0) return text + "\nThe serial port was disconnected (unplugged cable or adapter).";
  return text + "\nThe serial port failed: " + SystemErrorText(systemError) + ".";
}

std::string DocumentUnreadable(std::string_view path) {
  return "The upgrade document " + std::string(path) +
         " could not be read: it changed or was damaged after it was loaded.";
}

std::string DocumentChanged(std::string_view path) {
  return "The upgrade document " + std::string(path) +
         " changed during the transfer (its size or modification time is not what it was when it was loaded).";
}

namespace {
std::string Address(std::uint32_t address) {
  char text[16];
  // Eight upper-case hex digits after 0x, e.g. 4096 gives "0x00001000"; ten characters and the
  // terminator fit the 16-byte buffer.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(address));
  return text;
}
}  // namespace

std::string FailedAt(std::string_view module, std::uint32_t blockNumber, std::uint32_t blocks, std::uint32_t address,
                     std::optional<std::uint32_t> differingAddress) {
  std::string text = "Module " + std::string(module) + ", block " + std::to_string(blockNumber) + " of " +
                     std::to_string(blocks) + ", scanner address " + Address(address);
  // The differing address is appended only when the caller gives one.
  if (differingAddress) text += "; the first differing byte is at " + Address(*differingAddress);
  return text + ".";
}

}  // namespace velmo::texts
