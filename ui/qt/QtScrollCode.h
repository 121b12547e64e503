#pragma once
// The Qt sliders' actions as scroll codes, and the keys of a focused speed slider.
#include <optional>

#include <QAbstractSlider>

#include "ScrollCode.h"

namespace velmo {

// The scroll code of a Qt slider action; none for an action without one.
std::optional<ScrollCode> ScrollCodeOf(int sliderAction);

// The action a key gives a focused horizontal scroll bar of the window: Up
// and Page Up move left, Down and Page Down right, where Qt's own sliders
// would move the other way. None for the keys the slider handles as usual.
std::optional<QAbstractSlider::SliderAction> ScrollBarKeyAction(int key);

}  // namespace velmo
