#include "WindowPlacement.h"

#include <algorithm>

namespace velmo {
namespace {

// The start of a span of `length` centred on [low, high), kept within [areaLow, areaHigh).
LONG CentredStart(LONG low, LONG high, LONG length, LONG areaLow, LONG areaHigh) {
  const LONG centred = low + (high - low - length) / 2;
  // A dialog larger than the area shows its top-left part: the caption stays reachable.
  return std::max(areaLow, std::min(centred, areaHigh - length));
}

}  // namespace

POINT CentredOver(const RECT& owner, SIZE size, const RECT& workArea) {
  return {CentredStart(owner.left, owner.right, size.cx, workArea.left, workArea.right),
          CentredStart(owner.top, owner.bottom, size.cy, workArea.top, workArea.bottom)};
}

void CentreOverOwner(HWND dialog) {
  const HWND owner = GetWindow(dialog, GW_OWNER);
  RECT ownerRect{};
  RECT dialogRect{};
  if (owner == nullptr || !GetWindowRect(owner, &ownerRect) || !GetWindowRect(dialog, &dialogRect)) return;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  const SIZE size{dialogRect.right - dialogRect.left, dialogRect.bottom - dialogRect.top};
  const POINT corner = CentredOver(ownerRect, size, monitor.rcWork);
  SetWindowPos(dialog, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace velmo
