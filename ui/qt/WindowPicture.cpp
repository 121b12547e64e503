/*
 * Grabs the window's inside and paints it below a drawn title bar holding the icon and title, so
 * the picture looks like a framed window. The bar's height, the padding and the icon size all
 * follow the window's font.
 */
#include "WindowPicture.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace velmo {

QImage WindowPicture(QWidget& window) {
  const QPixmap inside = window.grab();
  const QFontMetrics metrics(window.font());
  // For a font 15 pixels high, padding is 5, the bar is 25 pixels tall and the icon is 15 pixels
  // square.
  const int padding = metrics.height() / 3;
  const int barHeight = metrics.height() + 2 * padding;
  const int iconSize = metrics.height();

  QImage picture(inside.width(), inside.height() + barHeight, QImage::Format_RGB32);
  picture.fill(window.palette().color(QPalette::Window));
  QPainter painter(&picture);
  painter.fillRect(0, 0, picture.width(), barHeight, window.palette().color(QPalette::Highlight));
  painter.drawPixmap(padding, padding, window.windowIcon().pixmap(iconSize, iconSize));
  painter.setFont(window.font());
  painter.setPen(window.palette().color(QPalette::HighlightedText));
  const QRect titleRect(2 * padding + iconSize, 0, picture.width() - 3 * padding - iconSize, barHeight);
  painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft, window.windowTitle());
  painter.drawPixmap(0, barHeight, inside);
  return picture;
}

}  // namespace velmo
