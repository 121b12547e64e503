/*
 * Turns an error number into the generic category's errno text.
 */
#include "SystemErrorText.h"

#include <system_error>

namespace velmo {

std::string SystemErrorText(std::uint32_t code) { return std::generic_category().message(static_cast<int>(code)); }

}  // namespace velmo
