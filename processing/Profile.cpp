#include "processing/Profile.h"

#include <algorithm>
#include <cmath>

namespace varnelo {

void ProfileTracer::IntervalsAlong(PlanarPoint a, PlanarPoint b) {
  m_intervals.clear();
  if (++m_search == 0) {
    std::fill(m_marks.begin(), m_marks.end(), 0u);
    m_search = 1;
  }
  m_tin.ForEachFaceAlong(a, b, [&](std::uint32_t face) {
    if (m_marks[face] == m_search) return;
    m_marks[face] = m_search;
    // The sides' lines are those every face of a side shares: where the segment crosses a
    // side, both faces find the same parameter.
    double t0 = 0.0;
    double t1 = 1.0;
    for (int k = 0; k < 3; ++k) {
      const SideLine side = m_tin.Side(face, k);
      const double va = side.At(a.x, a.y);
      const double vb = side.At(b.x, b.y);
      if (va < 0.0 && vb < 0.0) return;
      if (va >= 0.0 && vb >= 0.0) continue;
      const double t = va / (va - vb);
      if (va < 0.0) {
        t0 = std::max(t0, t);
      } else {
        t1 = std::min(t1, t);
      }
    }
    if (t0 < t1) m_intervals.push_back({t0, t1, face});
  });
  std::sort(m_intervals.begin(), m_intervals.end(), [](const Interval& p, const Interval& q) {
    return p.t0 < q.t0 || (p.t0 == q.t0 && p.t1 < q.t1);
  });
}

Profile ProfileTracer::Trace(const std::vector<PlanarPoint>& line, double every) {
  Profile profile;
  const PlanarPoint origin = m_tin.Origin();
  bool openAtEnd = false;  // the last stretch reaches the end of the last segment
  double start = 0.0;      // station of the segment's first vertex
  struct Point {
    double t;
    std::uint32_t face;
  };
  std::vector<Point> points;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const PlanarPoint a = line[i];
    const PlanarPoint b = line[i + 1];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (!(length > 0.0) || !std::isfinite(length)) continue;
    const double end = start + length;
    IntervalsAlong({a.x - origin.x, a.y - origin.y}, {b.x - origin.x, b.y - origin.y});
    const double gap = kProfileGap / length;
    bool reachedEnd = false;
    std::size_t k = 0;
    while (k < m_intervals.size()) {
      // One run of intervals without a gap between them.
      const std::size_t first = k;
      double runEnd = m_intervals[k].t1;
      points.clear();
      for (; k < m_intervals.size() && m_intervals[k].t0 <= runEnd + gap; ++k) {
        points.push_back({m_intervals[k].t0, m_intervals[k].face});
        points.push_back({m_intervals[k].t1, m_intervals[k].face});
        runEnd = std::max(runEnd, m_intervals[k].t1);
      }
      const double runStart = m_intervals[first].t0;
      if (every > 0.0) {
        // The multiples of `every` within the run, each in the first interval that holds it.
        for (double n = std::ceil((start + runStart * length) / every);; n += 1.0) {
          const double t = (n * every - start) / length;
          if (t > runEnd || !std::isfinite(t)) break;
          for (std::size_t j = first; j < k; ++j) {
            if (m_intervals[j].t0 <= t && t <= m_intervals[j].t1) {
              points.push_back({t, m_intervals[j].face});
              break;
            }
          }
        }
      }
      std::stable_sort(points.begin(), points.end(),
                       [](const Point& p, const Point& q) { return p.t < q.t; });

      const bool continues = openAtEnd && runStart <= gap;
      if (!continues) profile.m_stretches.emplace_back();
      std::vector<ProfileStation>& stretch = profile.m_stretches.back();
      for (const Point& p : points) {
        const double t = std::clamp(p.t, 0.0, 1.0);
        const double station = t == 1.0 ? end : start + t * length;
        if (!stretch.empty() && station - stretch.back().m_station <= kProfileGap) continue;
        const double x = t == 0.0 ? a.x : (t == 1.0 ? b.x : a.x + t * (b.x - a.x));
        const double y = t == 0.0 ? a.y : (t == 1.0 ? b.y : a.y + t * (b.y - a.y));
        stretch.push_back({station, x, y, m_tin.HeightAt(p.face, x - origin.x, y - origin.y)});
      }
      reachedEnd = runEnd >= 1.0 - gap;
      openAtEnd = false;  // a later run of this segment starts a stretch of its own
    }
    openAtEnd = reachedEnd;
    start = end;
  }
  profile.m_length = start;
  return profile;
}

}  // namespace varnelo
