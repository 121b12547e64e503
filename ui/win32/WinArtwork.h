#pragma once
// The application's icon and the picture at the top left of the main window,
// drawn with the system's own calls at whatever size is asked for: the same
// hand-held scanner as the other window toolkit draws.
#include <windows.h>

namespace velmo {

void DrawPicture(HDC dc, const RECT& area);
// The icon at the system's large icon size; null when it could not be made.
HICON MakeIcon();

}  // namespace velmo
