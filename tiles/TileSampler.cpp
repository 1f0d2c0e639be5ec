#include "tiles/TileSampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "geometry/FacePlane.h"
#include "geometry/Mesh25D.h"
#include "geometry/Orientation.h"
#include "processing/Grid.h"
#include "processing/LocationHierarchy.h"
#include "processing/MeshWalk.h"
#include "processing/Tin.h"
#include "processing/Weld.h"
#include "support/ProgressReporter.h"
#include "tiles/DemLines.h"
#include "tiles/PointHull.h"

namespace varnelo {

BinnedPointSource::BinnedPointSource(std::string dir, const DemPlan& plan)
    : m_dir(std::move(dir)), m_plan(plan) {}

bool BinnedPointSource::Load(const PointBox& region, std::vector<TilePoint>& points) {
  // Bin indexes are monotone in the coordinate: every point of the region lies in a bin
  // between those of its corners.
  const double size = m_plan.binSize;
  const std::int64_t x0 = BinIndex(region.minX, size), x1 = BinIndex(region.maxX, size);
  const std::int64_t y0 = BinIndex(region.minY, size), y1 = BinIndex(region.maxY, size);
  std::vector<TilePoint> bin;
  for (const BinKey& key : m_plan.bins) {
    if (key.ix < x0 || key.ix > x1 || key.iy < y0 || key.iy > y1) continue;
    bin.clear();
    if (!ReadTilePoints(WeldedBinPath(m_dir, key), bin)) return false;
    for (const TilePoint& p : bin) {
      if (p.x >= region.minX && p.x <= region.maxX && p.y >= region.minY && p.y <= region.maxY) {
        points.push_back(p);
      }
    }
  }
  return true;
}

namespace {

// The closed boxes that cover every place inside the data's box but outside the loaded
// box: where points that were not loaded can lie. None once the loaded box covers the data.
std::vector<PointBox> UnloadedStrips(const PointBox& loaded, const PointBox& data) {
  std::vector<PointBox> strips;
  if (data.Empty() || loaded.Covers(data)) return strips;
  auto box = [](double x0, double y0, double x1, double y1) {
    PointBox b;
    b.Widen(x0, y0);
    b.Widen(x1, y1);
    return b;
  };
  if (data.minX < loaded.minX)
    strips.push_back(box(data.minX, data.minY, std::min(loaded.minX, data.maxX), data.maxY));
  if (data.maxX > loaded.maxX)
    strips.push_back(box(std::max(loaded.maxX, data.minX), data.minY, data.maxX, data.maxY));
  const double x0 = std::max(data.minX, loaded.minX);
  const double x1 = std::min(data.maxX, loaded.maxX);
  if (x0 <= x1) {
    if (data.minY < loaded.minY) strips.push_back(box(x0, data.minY, x1, std::min(loaded.minY, data.maxY)));
    if (data.maxY > loaded.maxY) strips.push_back(box(x0, std::max(loaded.maxY, data.minY), x1, data.maxY));
  }
  return strips;
}

// The places where points that were not loaded can lie: inside the hull of all points but
// outside the loaded box, as convex pieces (closed, so a little more than that).
std::vector<std::vector<PlanarPoint>> UnloadedPieces(const PointBox& loaded, const DemPlan& plan) {
  std::vector<std::vector<PlanarPoint>> pieces;
  for (const PointBox& strip : UnloadedStrips(loaded, plan.data)) {
    std::vector<PlanarPoint> piece = ClipToBox(plan.hull, strip.minX, strip.minY, strip.maxX, strip.maxY);
    if (!piece.empty()) pieces.push_back(std::move(piece));
  }
  return pieces;
}

// The part of a convex polygon on the left of the line from a to b, or at most `slack`
// to its right.
std::vector<PlanarPoint> ClipLeftOf(const std::vector<PlanarPoint>& polygon, const Vertex25D& a,
                                    const Vertex25D& b, double slack) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  std::vector<PlanarPoint> kept;
  if (!(length > 0.0)) return polygon;
  const auto side = [&](const PlanarPoint& p) {
    return (dx * (p.y - a.y) - dy * (p.x - a.x)) / length + slack;
  };
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const PlanarPoint& p = polygon[i];
    const PlanarPoint& q = polygon[(i + 1) % polygon.size()];
    const double sp = side(p), sq = side(q);
    if (sp >= 0.0) kept.push_back(p);
    if ((sp >= 0.0) != (sq >= 0.0) && polygon.size() > 1) {
      const double t = sp / (sp - sq);
      kept.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
    }
  }
  return kept;
}

// Whether the face's circle holds no place where a point or a piece of line could be that
// was not loaded: the open circumscribed disk misses every piece, with room for the rounding
// of its centre and radius. A constrained side of the face hides the part of the disk beyond
// it from the face (a sight line from inside the face to there crosses the side), so only
// the part of each piece on the face's side of its constrained sides counts.
bool CircleClear(const Face25D& face, const std::vector<std::vector<PlanarPoint>>& pieces,
                 const TinBuilder& builder) {
  if (pieces.empty()) return true;
  const Vertex25D& a = *face.m_v[0];
  const Vertex25D& b = *face.m_v[1];
  const Vertex25D& c = *face.m_v[2];
  const double bx = b.x - a.x, by = b.y - a.y;
  const double cx = c.x - a.x, cy = c.y - a.y;
  const double d = 2.0 * (bx * cy - by * cx);
  if (!(d != 0.0)) return false;
  const double b2 = bx * bx + by * by;
  const double c2 = cx * cx + cy * cy;
  const double ux = (cy * b2 - by * c2) / d;
  const double uy = (bx * c2 - cx * b2) / d;
  const double r = std::hypot(ux, uy);
  const PlanarPoint centre{a.x + ux, a.y + uy};
  const double slack = 1e-7 * r + 1e-9 * (1.0 + std::fabs(a.x) + std::fabs(a.y));
  if (!std::isfinite(r + slack)) return false;
  // The constrained sides, each from one corner to the next counter-clockwise.
  std::array<bool, 3> hiding{};
  for (std::size_t k = 0; k < 3; ++k) {
    for (const Edge25D* e : face.m_e) {
      if (e != nullptr && Joins(*e, face.m_v[k], face.m_v[(k + 1) % 3]) && builder.IsConstrained(e))
        hiding[k] = true;
    }
  }
  for (const std::vector<PlanarPoint>& piece : pieces) {
    std::vector<PlanarPoint> seen = piece;
    for (std::size_t k = 0; k < 3 && !seen.empty(); ++k) {
      if (hiding[k]) seen = ClipLeftOf(seen, *face.m_v[k], *face.m_v[(k + 1) % 3], slack);
    }
    if (!seen.empty() && !(DistanceToPolygon(seen, centre) > r + slack)) return false;
  }
  return true;
}

// Whether every corner of the face was loaded with the region: the ends of breaklines
// that reach beyond it are vertices too, and the outline between them was not loaded.
bool CornersIn(const Face25D& f, const PointBox& region) {
  for (const Vertex25D* v : f.m_v) {
    if (!(v->x >= region.minX && v->x <= region.maxX && v->y >= region.minY && v->y <= region.maxY)) {
      return false;
    }
  }
  return true;
}

using Position = std::pair<double, double>;

struct PositionHash {
  std::size_t operator()(const Position& p) const {
    // +0 and -0 are one position.
    return std::hash<double>()(p.first + 0.0) * 31 + std::hash<double>()(p.second + 0.0);
  }
};

// The breaklines that meet the region, whole: the ends of their segments that were not
// loaded with the points (beyond the region, or crossings of two lines) become vertices
// after the weld, as a whole build adds its crossings. Kept whole, every piece of line
// inside the region is the very segment the whole build constrains, to the last bit.
class TileLines {
 public:
  TileLines(const DemPlan& plan, const PointBox& region)
      : m_plan(plan), m_segments(SegmentsMeeting(plan, region)) {
    for (const std::size_t s : m_segments) {
      for (const std::int32_t end : m_plan.lineSegments[s]) m_ends.emplace(PositionOf(end), nullptr);
    }
  }

  // After the weld: the ends that no loaded point stands on.
  void AddMissingEnds(Mesh25D& mesh) {
    if (m_ends.empty()) return;
    std::unordered_map<Position, bool, PositionHash> loaded;
    for (const Vertex25D* v : mesh.m_vertices) {
      if (m_ends.contains({v->x, v->y})) loaded.emplace(Position{v->x, v->y}, true);
    }
    for (const std::size_t s : m_segments) {
      for (const std::int32_t end : m_plan.lineSegments[s]) {
        const Position at = PositionOf(end);
        if (!loaded.emplace(at, true).second) continue;
        const Vector3& v = m_plan.lineVertices[static_cast<std::size_t>(end)];
        mesh.AddVertex(v.x, v.y, v.z);
        mesh.WidenExtents(v.x, v.y, v.z);
      }
    }
  }

  // After the triangulation: every segment made a chain of constrained edges, in order.
  void Constrain(TinBuilder& builder, const Mesh25D& mesh) {
    if (m_segments.empty()) return;
    for (const Vertex25D* v : mesh.m_vertices) {
      const auto found = m_ends.find({v->x, v->y});
      if (found != m_ends.end()) found->second = v;
    }
    std::int32_t pieces = 0;
    for (const std::size_t s : m_segments) {
      const Vertex25D* a = m_ends[PositionOf(m_plan.lineSegments[s][0])];
      const Vertex25D* b = m_ends[PositionOf(m_plan.lineSegments[s][1])];
      if (a == nullptr || b == nullptr || SamePosition(*a, *b)) continue;
      builder.InsertConstraint(a, b, pieces);
    }
  }

 private:
  Position PositionOf(std::int32_t vertex) const {
    const Vector3& v = m_plan.lineVertices[static_cast<std::size_t>(vertex)];
    return {v.x, v.y};
  }

  const DemPlan& m_plan;
  std::vector<std::size_t> m_segments;
  std::unordered_map<Position, const Vertex25D*, PositionHash> m_ends;
};

// A tile's bar: each build fills a part of what is left of it (the points loaded, the
// triangulation, the rows sampled); a build that has to be made again leaves its part
// filled and the next one fills from there, so the bar never goes back.
class TileBar {
 public:
  explicit TileBar(ProgressReporter* progress) : m_progress(progress) {
    if (m_progress != nullptr) {
      m_progress->SetProgressRange(0, kDemTileSteps);
      m_progress->SetProgressPos(0);
    }
  }
  void StartBuild() { m_start = m_shown; }
  // fraction of the current build done.
  void Build(double fraction) {
    Show(m_start + static_cast<int>(fraction * static_cast<double>(kDemTileSteps - m_start)));
  }
  void Done() { Show(kDemTileSteps); }

 private:
  void Show(int position) {
    if (m_progress == nullptr || position <= m_shown) return;
    m_shown = std::min(position, kDemTileSteps);
    m_progress->SetProgressPos(m_shown);
    m_progress->PumpMessages();
  }

  ProgressReporter* m_progress;
  int m_shown = 0;
  int m_start = 0;
};

}  // namespace

bool SampleDemTile(const DemPlan& plan, std::int64_t tile, TilePointSource& source, TileHeights& heights,
                   TileFigures& figures, ProgressReporter* progress) {
  TileBar bar(progress);
  const DemSettings& s = plan.settings;
  const std::vector<double> xs = GridColumnPositions(plan.lowerLeft, plan.upperRight, s.resolution);
  const std::vector<double> ys = GridRowPositions(plan.lowerLeft, plan.upperRight, s.resolution);
  const TileNodeRange range = TileNodesOf(plan, tile);
  heights.nodes = range;
  const auto width = static_cast<std::size_t>(range.c1 - range.c0);
  const auto height = static_cast<std::size_t>(range.r1 - range.r0);
  heights.z.assign(width * height, s.noData);
  figures = TileFigures{};
  if (width == 0 || height == 0 || static_cast<std::size_t>(range.c1) > xs.size() ||
      static_cast<std::size_t>(range.r1) > ys.size()) {
    bar.Done();
    return true;
  }

  PointBox core;
  core.Widen(xs[static_cast<std::size_t>(range.c0)], ys[static_cast<std::size_t>(range.r0)]);
  core.Widen(xs[static_cast<std::size_t>(range.c1 - 1)], ys[static_cast<std::size_t>(range.r1 - 1)]);
  // A first margin of a few point spacings holds the circles of the faces along the tile's
  // edges where the points are spread evenly; clustered data grows it.
  const double area = (plan.data.maxX - plan.data.minX) * (plan.data.maxY - plan.data.minY);
  const double spacing =
      plan.points > 0 && area > 0.0 ? std::sqrt(area / static_cast<double>(plan.points)) : s.resolution;
  double margin = std::max(3.0 * spacing, s.resolution);

  NullProgressReporter quiet;
  std::vector<TilePoint> points;
  for (;;) {
    PointBox region = core;
    region.minX -= margin;
    region.minY -= margin;
    region.maxX += margin;
    region.maxY += margin;
    bar.StartBuild();
    points.clear();
    if (!source.Load(region, points)) return false;
    bar.Build(0.2);
    std::sort(points.begin(), points.end(),
              [](const TilePoint& a, const TilePoint& b) { return a.order < b.order; });
    ++figures.builds;
    figures.margin = margin;
    figures.loadedPoints = points.size();
    const std::vector<std::vector<PlanarPoint>> pieces = UnloadedPieces(region, plan);

    Mesh25D mesh;
    {
      PointList list;
      list.reserve(points.size());
      for (const TilePoint& p : points) list.push_back(std::make_unique<Point25D>(Point25D{p.x, p.y, p.z}));
      const double tolerance = s.weldTolerance;
      WeldPoints(mesh, tolerance, list, tolerance > 0.0);
    }
    TileLines lines(plan, region);
    lines.AddMissingEnds(mesh);
    const std::unique_ptr<TinBuilder> builder = BuildTin(mesh, quiet, 1u);
    if (builder == nullptr) return false;
    lines.Constrain(*builder, mesh);
    bar.Build(0.5);
    const LocationHierarchy& locator = builder->Hierarchy();

    bool allCertain = true;
    LocationSearch search;
    for (std::size_t r = 0; r < height && allCertain; ++r) {
      const double y = ys[static_cast<std::size_t>(range.r0) + r];
      for (std::size_t c = 0; c < width; ++c) {
        const double x = xs[static_cast<std::size_t>(range.c0) + c];
        search.StartNear(locator, x, y);
        const std::optional<Location> at = search.Finish(locator);
        const Face25D* face = at ? at->face : locator.LocateExactly(x, y);
        const bool found = face != nullptr;
        double z = found ? FaceHeightAt(*face, x, y) : 0.0;
        if (z == 0.0 && s.substituteZeroZ) z = s.zeroZSubstitute;
        const bool inTin = IsInFinalTin(locator, face, x, y);
        if (!inTin) z = s.noData;
        // Outside the hull of all points there is no face; on its outline the height is
        // that of the hull side, which the local TIN has too once it holds the node.
        const int side = HullSide(plan.hull, {x, y});
        bool certain = pieces.empty() || side < 0 || (inTin && side == 0 && CornersIn(*face, region));
        if (!certain && inTin && found && !locator.TouchesEnclosing(*face))
          certain = CircleClear(*face, pieces, *builder);
        if (!certain) {
          allCertain = false;
          break;
        }
        heights.z[r * width + c] = z;
      }
      bar.Build(0.5 + 0.5 * static_cast<double>(r + 1) / static_cast<double>(height));
    }
    if (allCertain) {
      bar.Done();
      return true;
    }
    margin = 2.0 * margin + s.resolution;
  }
}

}  // namespace varnelo
