#pragma once

#include <QPointF>
#include <optional>
#include <vector>

#include "geometry/Planar.h"
#include "render/View.h"

class QPainter;

namespace varnelo {

// The line a user draws on the map for a profile: its points in world coordinates while it
// is being drawn, painted over the map with a rubber band to the cursor.
class ProfileLineTool {
 public:
  void Start() {
    m_active = true;
    m_points.clear();
    m_shown.clear();
  }
  void Cancel() {
    m_active = false;
    m_points.clear();
  }
  bool IsActive() const { return m_active; }
  const std::vector<PlanarPoint>& Points() const { return m_points; }
  // A point at the pixel, unless it is where the last one is.
  void AddAtPixel(const View& view, QPointF pixel);
  // Ends the drawing: the points when there are two or more (the line then stays on the map
  // until ClearShown or the next Start), nothing otherwise.
  std::optional<std::vector<PlanarPoint>> Finish();
  void ClearShown() { m_shown.clear(); }
  const std::vector<PlanarPoint>& Shown() const { return m_shown; }
  void Paint(QPainter& painter, const View& view, const std::optional<QPointF>& cursor) const;

 private:
  bool m_active = false;
  std::vector<PlanarPoint> m_points;
  std::vector<PlanarPoint> m_shown;  // the last line ended
};

}  // namespace varnelo
