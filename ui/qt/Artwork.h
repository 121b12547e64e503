#pragma once
// The application's icon and the picture at the top left of the main window,
// drawn in code at whatever size is asked for.
#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace velmo {

class Artwork {
 public:
  static QIcon Icon();                 // 16 and 32 pixel images
  static QPixmap IconImage(int side);  // the icon's image at any size, for the desktop theme
  static QPixmap Picture(QSize size);  // a hand-held scanner on its cable
};

}  // namespace velmo
