#include "tiles/TileSampler.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "geometry/FacePlane.h"
#include "geometry/Mesh25D.h"
#include "geometry/Orientation.h"
#include "processing/Grid.h"
#include "processing/LocationHierarchy.h"
#include "processing/Tin.h"
#include "processing/Weld.h"
#include "support/ProgressReporter.h"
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

// Whether the open circumscribed disk of the face misses every piece, with room for the
// rounding of its centre and radius.
bool CircleClear(const Face25D& face, const std::vector<std::vector<PlanarPoint>>& pieces) {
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
  for (const std::vector<PlanarPoint>& piece : pieces) {
    if (!(DistanceToPolygon(piece, centre) > r + slack)) return false;
  }
  return true;
}

}  // namespace

bool SampleDemTile(const DemPlan& plan, std::int64_t tile, TilePointSource& source, TileHeights& heights,
                   TileFigures& figures) {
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
    points.clear();
    if (!source.Load(region, points)) return false;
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
    const std::unique_ptr<TinBuilder> builder = BuildTin(mesh, quiet, 1u);
    if (builder == nullptr) return false;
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
        bool certain = pieces.empty() || side < 0 || (inTin && side == 0);
        if (!certain && inTin && found && !locator.TouchesEnclosing(*face))
          certain = CircleClear(*face, pieces);
        if (!certain) {
          allCertain = false;
          break;
        }
        heights.z[r * width + c] = z;
      }
    }
    if (allCertain) return true;
    margin = 2.0 * margin + s.resolution;
  }
}

}  // namespace varnelo
