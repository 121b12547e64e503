#pragma once
// The scroll codes of a horizontal scroll bar and what each does to a speed
// factor. The slider shows the factor; it does not decide it.
namespace velmo {

// The values are the system's own codes of a horizontal scroll bar.
enum class ScrollCode {
  LineLeft = 0,
  LineRight = 1,
  PageLeft = 2,
  PageRight = 3,
  ThumbPosition = 4,
  ThumbTrack = 5,
  Left = 6,
  Right = 7,
  EndScroll = 8,
};

constexpr int kScrollPage = 5;  // a page of a speed slider, in milliseconds

// The factor after `code`, within minimum..maximum. A line moves it by 1, a page
// by 5, the thumb codes take `thumbPosition`, the ends give the bounds, and any
// other code keeps `current` (still clamped).
int ScrolledValue(ScrollCode code, int current, int thumbPosition, int minimum, int maximum);

}  // namespace velmo
