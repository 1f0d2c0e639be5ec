#include "processing/Generalize.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/Predicates.h"

namespace varnelo {

double DistanceToLine(const Segment25D& chord, double px, double py) {
  const double apX = px - chord.m_startPoint.x;
  const double apY = py - chord.m_startPoint.y;
  const double dX = chord.m_direction.x;
  const double dY = chord.m_direction.y;
  // Both squared lengths go through the rounded length on purpose: it decides which points
  // at (almost) exactly the tolerance survive.
  const double apLength = std::sqrt(apX * apX + apY * apY);
  const double dLength = std::sqrt(dX * dX + dY * dY);
  const double dot = dX * apX + dY * apY;
  return std::sqrt(apLength * apLength - dot * dot / (dLength * dLength));
}

void GeneralizePolyline(Polyline25D& polyline, double tolerance) {
  std::vector<Vector3>& points = polyline.m_vertices;
  if (points.size() < 3) return;

  // A closed polyline would have anchor and floater on the same spot; run on the open chain
  // and put the closing point back at the end.
  std::optional<Vector3> closing;
  const Vector3& first = points.front();
  const Vector3& last = points.back();
  if (IsNearlyEqual(first.x, last.x, kNearAbs, kNearRel) &&
      IsNearlyEqual(first.y, last.y, kNearAbs, kNearRel)) {
    closing = last;
  }
  const std::uint32_t m = static_cast<std::uint32_t>(points.size() - (closing ? 1 : 0));

  std::vector<std::uint32_t> pendingEnds;  // right ends of the ranges still to be split
  std::vector<Vector3> kept;
  std::uint32_t start = 0;
  std::uint32_t end = m - 1;
  for (;;) {
    // Split [start, end] at its farthest point until the range is flat within the tolerance;
    // the right part waits on the stack.
    for (;;) {
      Segment25D chord;
      chord.Set(points[start].x, points[start].y, points[end].x, points[end].y);
      double maxDist = 0.0;
      std::optional<std::uint32_t> maxIndex;
      for (std::uint32_t i = start + 1; i < end; ++i) {
        const double d = DistanceToLine(chord, points[i].x, points[i].y);
        if (d > maxDist) {  // NaN never wins
          maxDist = d;
          maxIndex = i;
        }
      }
      // Without a farthest point there is nothing to split at, whatever the tolerance.
      if (!maxIndex || maxDist <= tolerance) break;
      pendingEnds.push_back(end);
      end = *maxIndex;
      if (end == start + 1) break;
    }
    kept.push_back(points[start]);
    if (end >= m - 1) {
      kept.push_back(points[end]);
      break;
    }
    start = end;
    end = pendingEnds.back();
    pendingEnds.pop_back();
  }

  if (closing) kept.push_back(*closing);
  points = std::move(kept);
}

}  // namespace varnelo
