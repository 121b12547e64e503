/*
 * Turns a Win32 error code into the system's message text followed by its number.
 */
#include "SystemErrorText.h"

#include "SystemMessages.h"

namespace velmo {

std::string SystemErrorText(std::uint32_t code) {
  return win32::ErrorTextFrom(win32::SystemMessageTable(), static_cast<DWORD>(code));
}

}  // namespace velmo
