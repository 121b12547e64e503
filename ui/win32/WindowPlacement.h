#pragma once
// Where a dialog goes over its owner: centred on it, and moved only as far as
// it takes to keep the whole dialog on the owner's monitor.
#include <windows.h>

namespace velmo {

// The top-left corner for a window of `size` centred over `owner`, kept inside `workArea`.
POINT CentredOver(const RECT& owner, SIZE size, const RECT& workArea);

// Moves `dialog` over its owner window; without an owner it stays where it is.
void CentreOverOwner(HWND dialog);

}  // namespace velmo
