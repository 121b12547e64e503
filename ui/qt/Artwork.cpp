/*
 * Paints the scanner artwork with QPainter into transparent pixmaps, so the icon and the main
 * window's picture need no image files and scale to any size. Every coordinate is a fraction of a
 * square's side s. Draw centres that square in the requested size and passes it to DrawScanner.
 * The icon is drawn without the cable and the picture with it.
 */
#include "Artwork.h"

#include <algorithm>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace velmo {
namespace {

const QColor kBody(38, 70, 120);
const QColor kBodyLight(78, 118, 176);
const QColor kScreen(170, 222, 160);
const QColor kScreenInk(30, 90, 40);
const QColor kKey(225, 228, 235);
const QColor kCable(60, 60, 60);

// The unit drawn into a square of side `s` at the origin: a rounded body, a
// screen with an arrow pointing up (new program going in) and a few keys.
void DrawScanner(QPainter& painter, qreal s, bool withCable) {
  painter.setRenderHint(QPainter::Antialiasing);
  // With the cable, the body is 0.74 of the side high instead of 0.92, which leaves the bottom
  // free for the curve. At s = 64 the body is about 35.8 by 47.4 pixels.
  const QRectF body(s * 0.22, s * 0.04, s * 0.56, s * (withCable ? 0.74 : 0.92));
  QLinearGradient shade(body.topLeft(), body.topRight());
  shade.setColorAt(0, kBodyLight);
  shade.setColorAt(1, kBody);
  // The outline grows with the size but never drops below one pixel: at s = 16, s/40 gives 0.4,
  // which is raised to 1.
  painter.setPen(QPen(kBody.darker(140), std::max<qreal>(1, s / 40)));
  painter.setBrush(shade);
  painter.drawRoundedRect(body, s * 0.08, s * 0.08);

  const QRectF screen(body.left() + body.width() * 0.14, body.top() + body.height() * 0.1, body.width() * 0.72,
                      body.height() * 0.38);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kScreen);
  painter.drawRect(screen);

  QPainterPath arrow;
  // The arrow's head is 2*half wide with its tip 15% below the screen's top. The shaft is 0.8*half
  // wide and ends 12% above the screen's bottom.
  const QPointF tip(screen.center().x(), screen.top() + screen.height() * 0.15);
  const qreal half = screen.width() * 0.22;
  arrow.moveTo(tip);
  arrow.lineTo(tip.x() + half, tip.y() + half);
  arrow.lineTo(tip.x() + half * 0.4, tip.y() + half);
  arrow.lineTo(tip.x() + half * 0.4, screen.bottom() - screen.height() * 0.12);
  arrow.lineTo(tip.x() - half * 0.4, screen.bottom() - screen.height() * 0.12);
  arrow.lineTo(tip.x() - half * 0.4, tip.y() + half);
  arrow.lineTo(tip.x() - half, tip.y() + half);
  arrow.closeSubpath();
  painter.setBrush(kScreenInk);
  painter.drawPath(arrow);

  painter.setBrush(kKey);
  const qreal key = body.width() * 0.18;
  // The keys form two rows of three. Each starts 0.27 of the body's width after the previous one,
  // and each is 0.18 wide and 0.8 times that high.
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 3; ++column) {
      const QPointF corner(body.left() + body.width() * (0.14 + column * 0.27),
                           body.top() + body.height() * (0.58 + row * 0.2));
      painter.drawRoundedRect(QRectF(corner, QSizeF(key, key * 0.8)), key * 0.2, key * 0.2);
    }
  }

  if (withCable) {
    QPainterPath cable;
    cable.moveTo(body.center().x(), body.bottom());
    // The cable leaves the body's bottom centre and curves to a point near the square's
    // bottom-left corner, at (0.06s, 0.97s).
    cable.cubicTo(body.center().x(), s * 0.95, s * 0.1, s * 0.8, s * 0.06, s * 0.97);
    // The round cap keeps the thin end of the curve from looking cut off.
    painter.setPen(QPen(kCable, std::max<qreal>(1.5, s / 28), Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(cable);
  }
}

QPixmap Draw(QSize size, bool withCable) {
  QPixmap pixmap(size);
  // The transparent fill lets the background show outside the rounded body.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  const qreal side = std::min(size.width(), size.height());
  // For example, a 100 by 60 request gives a side of 60 and a shift of (20, 0).
  painter.translate((size.width() - side) / 2, (size.height() - side) / 2);
  DrawScanner(painter, side, withCable);
  return pixmap;
}

}  // namespace

QIcon Artwork::Icon() {
  QIcon icon;
  // Only these two sizes are stored; QIcon derives other sizes from them.
  icon.addPixmap(IconImage(16));
  icon.addPixmap(IconImage(32));
  return icon;
}

QPixmap Artwork::IconImage(int side) { return Draw(QSize(side, side), false); }

QPixmap Artwork::Picture(QSize size) { return Draw(size, true); }

}  // namespace velmo
