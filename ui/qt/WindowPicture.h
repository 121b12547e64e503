#pragma once
// A picture of a window as the operator sees it: its inside under a title bar
// with the icon and the title. A virtual display has no window manager to
// draw the frame, and the title is part of what the picture must show.
#include <QImage>

class QWidget;

namespace velmo {

QImage WindowPicture(QWidget& window);

}  // namespace velmo
