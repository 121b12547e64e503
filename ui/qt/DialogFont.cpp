#include "DialogFont.h"

#include <QStringList>

namespace velmo {

QFont DialogFont() {
  QFont font;
  // The first face present wins; each carries the full-width forms.
  font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                    QStringLiteral("Droid Sans Fallback")});
  font.setPointSize(12);
  return font;
}

}  // namespace velmo
