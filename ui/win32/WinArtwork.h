#pragma once
// The hand-held scanner as the other window toolkit draws it, with the system's
// own calls at whatever size is asked for: the picture at the top left of the
// main window, and the images of the program's icon (drawn at build time).
#include <windows.h>

namespace velmo {

// The unit in the square of side `side` at (x, y); what lies around it is left as it was.
void DrawScanner(HDC dc, int x, int y, int side);
void DrawPicture(HDC dc, const RECT& area);

}  // namespace velmo
