/*
 * Maps Qt slider actions to scroll codes and arrow or page keys to slider actions; any value
 * outside the listed cases yields no result.
 */
#include "QtScrollCode.h"

namespace velmo {

std::optional<ScrollCode> ScrollCodeOf(int sliderAction) {
  switch (sliderAction) {
    // On the horizontal speed sliders, Sub moves towards the minimum (left) and Add towards the
    // maximum (right).
    case QAbstractSlider::SliderSingleStepSub: return ScrollCode::LineLeft;
    case QAbstractSlider::SliderSingleStepAdd: return ScrollCode::LineRight;
    case QAbstractSlider::SliderPageStepSub: return ScrollCode::PageLeft;
    case QAbstractSlider::SliderPageStepAdd: return ScrollCode::PageRight;
    // A moved thumb is a ThumbTrack; the caller reads the new value from the slider's position.
    case QAbstractSlider::SliderMove: return ScrollCode::ThumbTrack;
    case QAbstractSlider::SliderToMinimum: return ScrollCode::Left;
    case QAbstractSlider::SliderToMaximum: return ScrollCode::Right;
    // Actions such as SliderNoAction have no scroll code and are ignored by the caller.
    default: return std::nullopt;
  }
}

std::optional<QAbstractSlider::SliderAction> ScrollBarKeyAction(int key) {
  switch (key) {
    case Qt::Key_Up: return QAbstractSlider::SliderSingleStepSub;
    case Qt::Key_Down: return QAbstractSlider::SliderSingleStepAdd;
    case Qt::Key_PageUp: return QAbstractSlider::SliderPageStepSub;
    case Qt::Key_PageDown: return QAbstractSlider::SliderPageStepAdd;
    // Left, Right, Home and End are not mapped, so the slider keeps handling them itself.
    default: return std::nullopt;
  }
}

}  // namespace velmo
