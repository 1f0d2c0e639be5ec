/*
 * Renders one SVG resource into an icon of seven sizes; an SVG that does not load gives an empty
 * icon.
 */
#include "app/AppIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace varnelo {

QIcon AppIcon() {
  QSvgRenderer renderer(QStringLiteral(":/varnelo/varnelo.svg"));
  QIcon icon;
  if (!renderer.isValid()) return icon;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    // Painting must end before the pixmap is copied.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace varnelo
