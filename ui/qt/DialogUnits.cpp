#include "DialogUnits.h"

#include <QFontMetrics>

namespace velmo {
namespace {

// The average width is taken over the Latin alphabet, not from the font's
// header: a CJK font's header average counts its full-width glyphs.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

int Scale(int units, int base, int divisor) {
  // Rounded to the nearest pixel, halves away from zero.
  const long long product = static_cast<long long>(units) * base * 2;
  const long long rounded =
      product >= 0 ? (product + divisor) / (2 * divisor) : -((-product + divisor) / (2 * divisor));
  return static_cast<int>(rounded);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int alphabetWidth = metrics.horizontalAdvance(QString::fromLatin1(kAlphabet));
  baseX_ = (alphabetWidth / 26 + 1) / 2;
  baseY_ = metrics.height();
}

int DialogUnits::X(int units) const { return Scale(units, baseX_, 4); }
int DialogUnits::Y(int units) const { return Scale(units, baseY_, 8); }

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
  const int left = X(x), top = Y(y);
  return QRect(left, top, X(x + width) - left, Y(y + height) - top);
}

}  // namespace velmo
