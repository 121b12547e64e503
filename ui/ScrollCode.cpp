/*
 * Computes the speed factor a horizontal scroll bar code asks for. The arithmetic runs in 64 bits
 * and the result is clamped to the slider's bounds.
 */
#include "ScrollCode.h"

#include <algorithm>
#include <cstdint>

namespace velmo {

int ScrolledValue(ScrollCode code, int current, int thumbPosition, int minimum, int maximum) {
  // Wide arithmetic: a loaded factor may stand anywhere in the int range.
  std::int64_t value = current;
  switch (code) {
    case ScrollCode::LineLeft: value -= 1; break;
    case ScrollCode::LineRight: value += 1; break;
    case ScrollCode::PageLeft: value -= kScrollPage; break;
    case ScrollCode::PageRight: value += kScrollPage; break;
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack: value = thumbPosition; break;
    case ScrollCode::Left: value = minimum; break;
    case ScrollCode::Right: value = maximum; break;
    case ScrollCode::EndScroll: break;
  }
  // Clamping also pulls an out-of-range current value back in: EndScroll with current 120 and
  // maximum 100 returns 100. std::clamp needs minimum <= maximum.
  return static_cast<int>(std::clamp<std::int64_t>(value, minimum, maximum));
}

}  // namespace velmo
