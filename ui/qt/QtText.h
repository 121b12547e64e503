#pragma once
// The system's texts are UTF-8 bytes; Qt's widgets take QString.
#include <string_view>

#include <QString>

namespace velmo {

inline QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace velmo
