#include "processing/ConvexClip.h"

#include <algorithm>

namespace varnelo {

void ClipByLine(const ConvexPolygon& in, const SideLine& line, std::int32_t side, ConvexPolygon& out,
                std::vector<double>& values) {
  out.clear();
  const std::size_t n = in.size();
  values.resize(n);
  bool anyBelow = false;
  bool anyAbove = false;
  for (std::size_t i = 0; i < n; ++i) {
    values[i] = line.At(in[i].x, in[i].y);
    anyBelow = anyBelow || values[i] < 0.0;
    anyAbove = anyAbove || values[i] > 0.0;
  }
  if (!anyAbove) return;
  if (!anyBelow) {
    out = in;
    return;
  }
  /*  Walking the sides p -> q: a corner at or above the line is kept with its side, except
   *  that where the polygon leaves through the line (q below) its next side runs along the
   *  line to where it comes back in:
   *
   *        p (kept)            I (side: the line's tag)
   *   ------\-----------------/----------- line
   *          I (p's side)    p ... q (kept, p's side)          */
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = i + 1 == n ? 0 : i + 1;
    const double fp = values[i];
    const double fq = values[j];
    const ClipVertex& p = in[i];
    const ClipVertex& q = in[j];
    if (fp >= 0.0) {
      if (fq >= 0.0) {
        out.push_back(p);
      } else if (fp == 0.0) {
        out.push_back({p.x, p.y, side});
      } else {
        const double t = fp / (fp - fq);
        out.push_back(p);
        out.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), side});
      }
    } else if (fq > 0.0) {
      const double t = fp / (fp - fq);
      out.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.m_side});
    }
  }
  if (out.size() < 3) out.clear();
}

double DoubleArea(const ConvexPolygon& polygon) {
  if (polygon.size() < 3) return 0.0;
  const ClipVertex& o = polygon[0];
  double twice = 0.0;
  for (std::size_t i = 1; i + 1 < polygon.size(); ++i) {
    twice +=
        (polygon[i].x - o.x) * (polygon[i + 1].y - o.y) - (polygon[i].y - o.y) * (polygon[i + 1].x - o.x);
  }
  return twice;
}

PlanarPoint MeanCorner(const ConvexPolygon& polygon) {
  double x = 0.0;
  double y = 0.0;
  for (const ClipVertex& v : polygon) {
    x += v.x;
    y += v.y;
  }
  const auto n = static_cast<double>(std::max<std::size_t>(polygon.size(), 1));
  return {x / n, y / n};
}

PlanarBox BoxOf(const ConvexPolygon& polygon) {
  PlanarBox box{0.0, 0.0, -1.0, -1.0};
  if (polygon.empty()) return box;
  box = {polygon[0].x, polygon[0].y, polygon[0].x, polygon[0].y};
  for (const ClipVertex& v : polygon) {
    box.minX = std::min(box.minX, v.x);
    box.minY = std::min(box.minY, v.y);
    box.maxX = std::max(box.maxX, v.x);
    box.maxY = std::max(box.maxY, v.y);
  }
  return box;
}

}  // namespace varnelo
