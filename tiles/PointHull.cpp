/*
 * Builds convex hulls and answers side, clipping and distance questions about convex polygons.
 * Corners run counter-clockwise and the first is not repeated at the end, so loops wrap round with
 * a modulo. ConvexHullOf and HullSide rest on the sign of Orientation, while ClipToBox and
 * DistanceToPolygon round, so their callers have to allow some slack.
 */
#include "tiles/PointHull.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/Orientation.h"

namespace varnelo {

std::vector<PlanarPoint> ConvexHullOf(std::vector<PlanarPoint> p) {
  std::sort(p.begin(), p.end(),
            [](PlanarPoint a, PlanarPoint b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  p.erase(
      std::unique(p.begin(), p.end(), [](PlanarPoint a, PlanarPoint b) { return a.x == b.x && a.y == b.y; }),
      p.end());
  if (p.size() < 3) return p;
  // Andrew's monotone chain: the lower chain, then the upper one.
  std::vector<PlanarPoint> hull;
  for (int pass = 0; pass < 2; ++pass) {
    const std::size_t base = hull.size();
    for (const PlanarPoint& q : p) {
      // Counting from base keeps the upper pass from popping corners of the lower chain. A zero
      // turn pops too: of (0,0), (1,0), (2,0) the middle one goes.
      while (hull.size() >= base + 2 && Orientation(hull[hull.size() - 2], hull.back(), q) <= 0)
        hull.pop_back();
      hull.push_back(q);
    }
    // Each chain ends on the point where the other starts, so it is removed here to appear once.
    hull.pop_back();
    std::reverse(p.begin(), p.end());
  }
  return hull;
}

int HullSide(const std::vector<PlanarPoint>& hull, PlanarPoint p) {
  if (hull.size() < 3) return -1;
  int side = 1;
  for (std::size_t i = 0; i < hull.size(); ++i) {
    const int turn = Orientation(hull[i], hull[(i + 1) % hull.size()], p);
    if (turn < 0) return -1;
    // A zero turn is not yet an answer: for the unit square, (2,0) lies on the bottom side's line,
    // yet the right side puts it outside.
    if (turn == 0) side = 0;
  }
  return side;
}

std::vector<PlanarPoint> ClipToBox(const std::vector<PlanarPoint>& polygon, double minX, double minY,
                                   double maxX, double maxY) {
  // Sutherland-Hodgman against the four sides; value(q) >= 0 keeps q.
  std::vector<PlanarPoint> current = polygon;
  auto clip = [&current](auto value) {
    std::vector<PlanarPoint> out;
    for (std::size_t i = 0; i < current.size(); ++i) {
      const PlanarPoint a = current[i];
      const PlanarPoint b = current[(i + 1) % current.size()];
      const double va = value(a), vb = value(b);
      if (va >= 0.0) out.push_back(a);
      if ((va >= 0.0) != (vb >= 0.0)) {
        // The ends lie on different sides, so the divisor is not zero: values 3 and -1 give t =
        // 0.75. A corner exactly on the limit can come out twice.
        const double t = va / (va - vb);
        out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
      }
    }
    current = std::move(out);
  };
  clip([minX](PlanarPoint q) { return q.x - minX; });
  clip([maxX](PlanarPoint q) { return maxX - q.x; });
  clip([minY](PlanarPoint q) { return q.y - minY; });
  clip([maxY](PlanarPoint q) { return maxY - q.y; });
  return current;
}

double DistanceToPolygon(const std::vector<PlanarPoint>& polygon, PlanarPoint p) {
  if (polygon.empty()) return std::numeric_limits<double>::infinity();
  if (polygon.size() >= 3) {
    bool inside = true;
    for (std::size_t i = 0; i < polygon.size() && inside; ++i) {
      const PlanarPoint a = polygon[i];
      const PlanarPoint b = polygon[(i + 1) % polygon.size()];
      inside = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) >= 0.0;
    }
    if (inside) return 0.0;
  }
  double best = std::hypot(p.x - polygon[0].x, p.y - polygon[0].y);
  // One corner gives no side, two give one, and three or more also get the closing side.
  for (std::size_t i = 0; i + 1 < polygon.size() + (polygon.size() >= 3 ? 1 : 0); ++i) {
    const PlanarPoint a = polygon[i];
    const PlanarPoint b = polygon[(i + 1) % polygon.size()];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // Clamping holds the nearest place on the side, and a side of no length, as repeated corners
    // make, counts as its start.
    const double t =
        length2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
  }
  return best;
}

}  // namespace varnelo
