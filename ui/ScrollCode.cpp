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
  return static_cast<int>(std::clamp<std::int64_t>(value, minimum, maximum));
}

std::optional<ScrollCode> ScrollCodeOf(int sliderAction) {
  switch (sliderAction) {
    case QAbstractSlider::SliderSingleStepSub: return ScrollCode::LineLeft;
    case QAbstractSlider::SliderSingleStepAdd: return ScrollCode::LineRight;
    case QAbstractSlider::SliderPageStepSub: return ScrollCode::PageLeft;
    case QAbstractSlider::SliderPageStepAdd: return ScrollCode::PageRight;
    case QAbstractSlider::SliderMove: return ScrollCode::ThumbTrack;
    case QAbstractSlider::SliderToMinimum: return ScrollCode::Left;
    case QAbstractSlider::SliderToMaximum: return ScrollCode::Right;
    default: return std::nullopt;
  }
}

std::optional<QAbstractSlider::SliderAction> ScrollBarKeyAction(int key) {
  switch (key) {
    case Qt::Key_Up: return QAbstractSlider::SliderSingleStepSub;
    case Qt::Key_Down: return QAbstractSlider::SliderSingleStepAdd;
    case Qt::Key_PageUp: return QAbstractSlider::SliderPageStepSub;
    case Qt::Key_PageDown: return QAbstractSlider::SliderPageStepAdd;
    default: return std::nullopt;
  }
}

}  // namespace velmo
