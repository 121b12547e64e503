#pragma once
// Dialog units of a dialog template turned into pixels with the metrics of the
// dialog's font, so the rectangles keep their proportions in any font.
#include <QFont>
#include <QRect>

namespace velmo {

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  int X(int units) const;  // units * average character width / 4
  int Y(int units) const;  // units * character height / 8
  QRect Rect(int x, int y, int width, int height) const;

 private:
  int baseX_;
  int baseY_;
};

}  // namespace velmo
