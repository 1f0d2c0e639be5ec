#include "processing/Drape.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>

#include "geometry/Mesh25D.h"
#include "geometry/Orientation.h"
#include "processing/TinBuilder.h"

namespace varnelo {

namespace {

bool OnLayer(const std::vector<std::string>& layers, const std::string& layer) {
  return std::find(layers.begin(), layers.end(), layer) != layers.end();
}

PlanarLine LineOf(const Polyline25D& polyline) {
  PlanarLine line;
  line.reserve(polyline.m_vertices.size() + 1);
  for (const Vector3& v : polyline.m_vertices) line.push_back({v.x, v.y});
  // As for hard breaklines: a closed outline joins its last point to its first; with two
  // points that side is the one already there.
  if (polyline.m_closed && line.size() > 2) line.push_back(line.front());
  return line;
}

// A piece of a line inside the hull, from one end to the other.
struct Piece {
  PlanarPoint from;
  PlanarPoint to;
};

using Hull = std::vector<const Vertex25D*>;

PlanarPoint At(const Vertex25D& v) {
  return {v.x, v.y};
}

bool InsideHull(const Hull& hull, PlanarPoint p) {
  if (hull.size() < 3) return false;
  for (std::size_t i = 0; i < hull.size(); ++i) {
    if (Orientation(At(*hull[i]), At(*hull[(i + 1) % hull.size()]), p) < 0) return false;
  }
  return true;
}

// p moved a few units in the last place toward `toward` until it lies in the hull: a point
// computed on a side of the hull may be rounded just outside it.
PlanarPoint IntoHull(const Hull& hull, PlanarPoint p, PlanarPoint toward) {
  for (int step = 0; step < 16 && !InsideHull(hull, p); ++step) {
    p = {std::nextafter(p.x, toward.x), std::nextafter(p.y, toward.y)};
  }
  return p;
}

// The part of p-q inside the convex hull (counter-clockwise corners): a side at a time, the
// share of the segment before it enters and after it leaves (Cyrus-Beck). False when no part
// of it with any length is inside.
bool ClipToHull(const Hull& hull, PlanarPoint p, PlanarPoint q, Piece& piece) {
  if (hull.size() < 3) return false;
  double enter = 0.0, leave = 1.0;
  for (std::size_t i = 0; i < hull.size(); ++i) {
    const PlanarPoint a = At(*hull[i]);
    const PlanarPoint b = At(*hull[(i + 1) % hull.size()]);
    const int sp = Orientation(a, b, p);
    const int sq = Orientation(a, b, q);
    if (sp < 0 && sq < 0) return false;
    if (sp >= 0 && sq >= 0) continue;
    const double dp = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    const double dq = (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
    const double t = dp / (dp - dq);
    if (sp < 0) {
      enter = std::max(enter, t);
    } else {
      leave = std::min(leave, t);
    }
  }
  // A line that only grazes the hull (at a corner, say) leaves a piece of a rounding's length:
  // none.
  constexpr double kGrazing = 1e-9;
  if (!(enter + kGrazing < leave)) return false;
  const auto along = [&](double t) { return PlanarPoint{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)}; };
  piece.from = enter > 0.0 ? IntoHull(hull, along(enter), q) : p;
  piece.to = leave < 1.0 ? IntoHull(hull, along(leave), p) : q;
  return !(piece.from.x == piece.to.x && piece.from.y == piece.to.y);
}

// The pieces of the lines inside the hull; the points outside it are counted.
std::vector<Piece> ClipLines(const Hull& hull, const std::vector<PlanarLine>& lines, std::int32_t& outside) {
  std::vector<Piece> pieces;
  for (const PlanarLine& line : lines) {
    const bool closed = line.size() > 3 && line.front().x == line.back().x && line.front().y == line.back().y;
    for (std::size_t i = 0; i + (closed ? 1 : 0) < line.size(); ++i) {
      if (!InsideHull(hull, line[i])) ++outside;
    }
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      Piece piece{};
      if (ClipToHull(hull, line[i], line[i + 1], piece)) pieces.push_back(piece);
    }
  }
  return pieces;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

SurfaceLines LinesOnLayers(const PolylineList& polylines, const std::vector<std::string>& draped,
                           const std::vector<std::string>& soft) {
  SurfaceLines lines;
  for (const auto& polyline : polylines) {
    if (OnLayer(draped, polyline->m_layer)) {
      lines.draped.push_back(LineOf(*polyline));
    } else if (OnLayer(soft, polyline->m_layer)) {
      lines.soft.push_back(LineOf(*polyline));
    }
  }
  return lines;
}

void DrapeLines(TinBuilder& builder, Mesh25D& mesh, const SurfaceLines& lines, DrapeCounts& counts) {
  const auto started = std::chrono::steady_clock::now();
  const Hull hull = builder.HullCorners();

  // Draped: every end takes its height from the TIN of everything else before any is put
  // in, since the flips of each insertion change the faces near it.
  const std::vector<Piece> draped = ClipLines(hull, lines.draped, counts.outside);
  std::vector<double> heights(2 * draped.size(), 0.0);
  std::vector<bool> known(2 * draped.size(), false);
  for (std::size_t i = 0; i < draped.size(); ++i) {
    double z = 0.0;
    known[2 * i] = builder.SurfaceHeight(draped[i].from.x, draped[i].from.y, z);
    heights[2 * i] = z;
    known[2 * i + 1] = builder.SurfaceHeight(draped[i].to.x, draped[i].to.y, z);
    heights[2 * i + 1] = z;
  }
  const auto put = [&](PlanarPoint p, double z, bool flips, std::int32_t& made) -> Vertex25D* {
    bool isNew = false;
    Vertex25D* v = builder.InsertAt(p.x, p.y, z, flips, isNew);
    if (isNew) {
      ++made;
      mesh.WidenExtents(v->x, v->y, v->z);
    }
    return v;
  };
  std::vector<std::array<const Vertex25D*, 2>> ends(draped.size(), {nullptr, nullptr});
  for (std::size_t i = 0; i < draped.size(); ++i) {
    if (known[2 * i]) ends[i][0] = put(draped[i].from, heights[2 * i], true, counts.drapedVertices);
    if (known[2 * i + 1]) ends[i][1] = put(draped[i].to, heights[2 * i + 1], true, counts.drapedVertices);
  }
  std::int32_t pieces = 0;
  for (const auto& [a, b] : ends) {
    if (a == nullptr || b == nullptr ||
        !builder.ConstrainThrough(a, b, false, pieces, counts.drapedVertices)) {
      ++counts.failed;
    }
  }

  // Soft: nothing is flipped, so the surface they are put on is the same for each.
  for (const Piece& piece : ClipLines(hull, lines.soft, counts.outside)) {
    const Vertex25D* ends2[2] = {};
    for (int k = 0; k < 2; ++k) {
      const PlanarPoint p = k == 0 ? piece.from : piece.to;
      double z = 0.0;
      if (builder.SurfaceHeight(p.x, p.y, z)) ends2[k] = put(p, z, false, counts.softVertices);
    }
    std::int32_t added = 0;
    if (ends2[0] == nullptr || ends2[1] == nullptr ||
        !builder.ConstrainThrough(ends2[0], ends2[1], true, pieces, added)) {
      ++counts.failed;
    }
    counts.softCrossings += added;
  }
  counts.seconds = SecondsSince(started);
}

}  // namespace varnelo
