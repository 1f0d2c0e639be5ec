/*
 * Collects clicked points in world coordinates and maps them back to pixels at each paint, so the
 * line follows the map when the view changes. m_active decides which list Paint draws: m_points
 * while drawing, m_shown afterwards.
 */
#include "app/ProfileLineTool.h"

#include <QPainter>
#include <QPen>
#include <utility>

namespace varnelo {

void ProfileLineTool::AddAtPixel(const View& view, QPointF pixel) {
  const WorldPoint at = view.PixelToWorld(pixel.x(), pixel.y());
  const PlanarPoint p{at.x, at.y};
  // An exact repeat of the last point would add a segment of no length.
  if (!m_points.empty() && m_points.back().x == p.x && m_points.back().y == p.y) return;
  m_points.push_back(p);
}

std::optional<std::vector<PlanarPoint>> ProfileLineTool::Finish() {
  std::optional<std::vector<PlanarPoint>> line;
  if (m_points.size() >= 2) {
    // Copied before the move below: the copy stays for Paint, the original goes to the caller.
    m_shown = m_points;
    line = std::move(m_points);
  }
  // Empties m_points in both cases but leaves m_shown alone.
  Cancel();
  return line;
}

void ProfileLineTool::Paint(QPainter& painter, const View& view, const std::optional<QPointF>& cursor) const {
  const std::vector<PlanarPoint>& points = m_active ? m_points : m_shown;
  if (points.empty()) return;
  QPolygonF line;
  for (const PlanarPoint& p : points) {
    const PixelPoint at = view.WorldToPixel(p.x, p.y);
    line << QPointF(at.x, at.y);
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // A dark line under a light one reads on every ramp colour.
  painter.setPen(QPen(QColor(20, 20, 20), 4));
  painter.drawPolyline(line);
  painter.setPen(QPen(QColor(255, 240, 60), 2));
  painter.drawPolyline(line);
  // line has at least one point here, because of the early return above.
  if (m_active && cursor) {
    painter.setPen(QPen(QColor(255, 240, 60), 1, Qt::DashLine));
    painter.drawLine(line.back(), *cursor);
  }
  painter.setPen(QPen(QColor(20, 20, 20), 1));
  painter.setBrush(QColor(255, 240, 60));
  for (const QPointF& p : line) painter.drawEllipse(p, 3.5, 3.5);
  painter.restore();
}

}  // namespace varnelo
