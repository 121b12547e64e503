/*
 * Paints the program's picture into an owner-drawn static. DrawPicture fills the area with the
 * button-face colour and centres the largest square that fits; DrawScanner draws the unit in that
 * square with every size a fraction of its side, so the picture scales with the control. The
 * device context is saved and restored around the drawing, and the pens and brushes it creates are
 * deleted only after the restore, once none of them is selected.
 */
#include "WinArtwork.h"

#include <algorithm>

namespace velmo {
namespace {

constexpr COLORREF kBody = RGB(38, 70, 120);
constexpr COLORREF kBodyEdge = RGB(27, 50, 86);
constexpr COLORREF kScreen = RGB(170, 222, 160);
constexpr COLORREF kScreenInk = RGB(30, 90, 40);
constexpr COLORREF kKey = RGB(225, 228, 235);
constexpr COLORREF kCable = RGB(60, 60, 60);

// Truncates toward zero: Part(100, 0.22) is 22.
int Part(int side, double fraction) { return static_cast<int>(side * fraction); }

}  // namespace

// The unit drawn into a square of side `s` at (x, y): a rounded body, a screen
// with an arrow pointing up (new program going in), six keys and its cable.
void DrawScanner(HDC dc, int x, int y, int s) {
  const int bodyLeft = x + Part(s, 0.22), bodyTop = y + Part(s, 0.04);
  const int bodyWidth = Part(s, 0.56), bodyHeight = Part(s, 0.74);
  const int saved = SaveDC(dc);

  // Pen widths keep at least one pixel: for s = 20, s / 28 is 0, so 1 is used.
  HPEN cable = CreatePen(PS_SOLID, std::max(1, s / 28), kCable);
  SelectObject(dc, cable);
  MoveToEx(dc, bodyLeft + bodyWidth / 2, bodyTop + bodyHeight, nullptr);
  const POINT curve[] = {{bodyLeft + bodyWidth / 2, y + Part(s, 0.95)},
                         {x + Part(s, 0.1), y + Part(s, 0.8)},
                         {x + Part(s, 0.06), y + Part(s, 0.97)}};
  PolyBezierTo(dc, curve, 3);

  HPEN edge = CreatePen(PS_SOLID, std::max(1, s / 40), kBodyEdge);
  HBRUSH body = CreateSolidBrush(kBody);
  SelectObject(dc, edge);
  SelectObject(dc, body);
  RoundRect(dc, bodyLeft, bodyTop, bodyLeft + bodyWidth, bodyTop + bodyHeight, Part(s, 0.16), Part(s, 0.16));

  // The null pen draws the arrow and the keys without an outline.
  SelectObject(dc, GetStockObject(NULL_PEN));
  HBRUSH screen = CreateSolidBrush(kScreen);
  const RECT screenRect{bodyLeft + Part(bodyWidth, 0.14), bodyTop + Part(bodyHeight, 0.1),
                        bodyLeft + Part(bodyWidth, 0.86), bodyTop + Part(bodyHeight, 0.48)};
  FillRect(dc, &screenRect, screen);

  HBRUSH ink = CreateSolidBrush(kScreenInk);
  SelectObject(dc, ink);
  const int centre = (screenRect.left + screenRect.right) / 2;
  const int screenHeight = screenRect.bottom - screenRect.top;
  const int half = Part(screenRect.right - screenRect.left, 0.22);
  const int tip = screenRect.top + Part(screenHeight, 0.15);
  const int foot = screenRect.bottom - Part(screenHeight, 0.12);
  const int stem = Part(half, 0.4);
  // Seven points round the arrow: tip, right barb, down the right of the stem, across the foot, up
  // the left. A screen 100 wide gives half = 22 and stem = 8.
  const POINT arrow[] = {
      {centre, tip},         {centre + half, tip + half}, {centre + stem, tip + half}, {centre + stem, foot},
      {centre - stem, foot}, {centre - stem, tip + half}, {centre - half, tip + half}};
  Polygon(dc, arrow, 7);

  HBRUSH key = CreateSolidBrush(kKey);
  SelectObject(dc, key);
  const int keyWidth = Part(bodyWidth, 0.18), keyHeight = Part(keyWidth, 0.8);
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 3; ++column) {
      // Columns start at 14%, 41% and 68% of the body's width; keys 18% wide leave the last ending
      // at 86%, the same margin as the screen.
      const int left = bodyLeft + Part(bodyWidth, 0.14 + column * 0.27);
      const int top = bodyTop + Part(bodyHeight, 0.58 + row * 0.2);
      RoundRect(dc, left, top, left + keyWidth, top + keyHeight, keyWidth / 3, keyWidth / 3);
    }
  }

  // Restoring first deselects the created objects, so they can be deleted.
  RestoreDC(dc, saved);
  for (HGDIOBJ object : {HGDIOBJ(cable), HGDIOBJ(edge), HGDIOBJ(body), HGDIOBJ(screen), HGDIOBJ(ink), HGDIOBJ(key)}) {
    DeleteObject(object);
  }
}

void DrawPicture(HDC dc, const RECT& area) {
  FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
  const int width = area.right - area.left, height = area.bottom - area.top;
  const int side = std::min(width, height);
  // An area of 200 by 120 gives side 120, drawn 40 in from the left and flush with the top.
  DrawScanner(dc, area.left + (width - side) / 2, area.top + (height - side) / 2, side);
}

}  // namespace velmo
