#include "processing/Grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "geometry/Orientation.h"
#include "processing/GridCorners.h"
#include "processing/TinTrim.h"
#include "support/StatusTexts.h"

namespace varnelo {

namespace {

// Truncates toward zero into the 32-bit range (a NaN counts as 0): the extents of a mesh
// without vertices are the reset values and give an infinite quotient.
std::int32_t TruncatedCount(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(value);
}

// What a grid node becomes once its height is known.
struct NodeRule {
  bool invertZ;
  bool substituteZeroZ;
  double zeroZSubstitute;
  std::optional<double> noData;
  const ListedFaceCover* cover;  // a trimmed TIN's faces, which decide what is outside
};

// A grid node's height: from the history, the zero substitution and inversion applied.
// Nodes of a row lie side by side, and the searches for neighbours share most of their way
// down the history: each search takes up where the last one turned off.
double SampleNode(const LocationHierarchy& locator, const NodeRule& rule, LocationSearch& search, double x,
                  double y) {
  search.StartNear(locator, x, y);
  // The tolerant search can miss a node on a side, where rounding puts it just outside the
  // faces on both sides; the exact search cannot.
  const std::optional<Location> at = search.Finish(locator);
  const Face25D* held = at ? at->face : locator.LocateExactly(x, y);
  double z = held != nullptr ? FaceHeightAt(*held, x, y) : 0.0;
  if (z == 0.0 && rule.substituteZeroZ) z = rule.zeroZSubstitute;
  if (rule.invertZ) z = -z;
  if (rule.noData && (rule.cover != nullptr ? !rule.cover->Holds(locator, held, x, y)
                                            : !IsInFinalTin(locator, held, x, y))) {
    z = *rule.noData;
  }
  return z;
}

}  // namespace

bool GridSizeFits(double width, double height, double resolution) {
  if (!(resolution > 0.0)) return false;
  // Counts below zero make no nodes, as an empty extent does.
  const double columns = std::max(width / resolution, 0.0);
  const double rows = std::max(height / resolution, 0.0);
  constexpr auto kMaxCount = static_cast<double>(std::numeric_limits<std::int32_t>::max());
  // Written so that NaN fails every test.
  if (!(columns <= kMaxCount) || !(rows <= kMaxCount)) return false;
  return (columns + 1.0) * (rows + 1.0) <= kGridNodeLimit;
}

bool IsInFinalTin(const LocationHierarchy& locator, const Face25D* face, double x, double y) {
  const auto final = [&](const Face25D& f) { return !locator.TouchesEnclosing(f); };
  // The tolerant search's face settles almost every node; near a side it may have taken a
  // face the node lies just outside of, so then the exact search decides.
  if (face != nullptr && final(*face) && HoldsExactly(*face, x, y)) return true;
  const Face25D* exact = locator.LocateExactly(x, y);
  if (exact == nullptr) return false;
  if (final(*exact)) return true;
  // A dropped face holding the node: the node is in the TIN only on the face's corners or
  // side that belong to the hull, which the final faces share. The face holds the node,
  // boundary included, so a node on the line through a and b lies on the side a-b.
  //
  //        E        (enclosing corner)
  //       / .
  //      /   .
  //     a-----b     (hull side)
  for (std::size_t k = 0; k < 3; ++k) {
    const Vertex25D* a = exact->m_v[k];
    const Vertex25D* b = exact->m_v[(k + 1) % 3];
    if (locator.IsEnclosing(a)) continue;
    if (a->x == x && a->y == y) return true;
    if (!locator.IsEnclosing(b) && Orientation(a->x, a->y, b->x, b->y, x, y) == 0) return true;
  }
  return false;
}

bool CreateGrid(const Mesh25D& mesh, const LocationHierarchy& locator, const GridRequest& request,
                GridResults& results, ProgressReporter& progress) {
  const bool invertZ = request.invertZ;
  const bool substituteZeroZ = request.substituteZeroZ;
  const double resolution = request.resolution;
  const double zeroZSubstitute = request.zeroZSubstitute;
  PointList& gridPoints = results.points;
  std::int32_t& rows = results.rows;
  std::int32_t& columns = results.columns;
  Vector3& lowerLeft = results.lowerLeft;
  Vector3& upperRight = results.upperRight;
  lowerLeft = request.lowerLeft;
  upperRight = request.upperRight;
  results.noData = request.noData;
  results.resolution = resolution;

  progress.SetStatusText(kCreatingGridStatus);
  if (locator.FaceCount() == 0) return true;  // the build's face list

  if (IsAllPoints(lowerLeft, upperRight)) {
    lowerLeft.x = mesh.m_minX;
    lowerLeft.y = mesh.m_minY;
    upperRight.x = mesh.m_maxX;
    upperRight.y = mesh.m_maxY;
  }
  columns = TruncatedCount((upperRight.x - lowerLeft.x) / resolution);
  rows = TruncatedCount((upperRight.y - lowerLeft.y) / resolution);
  // The callers refuse such grids first; this keeps a direct call from exhausting memory.
  if (!GridSizeFits(upperRight.x - lowerLeft.x, upperRight.y - lowerLeft.y, resolution)) return true;

  progress.SetProgressRange(0, 100);
  progress.SetProgressPos(0);
  std::int32_t lastStep = 0;
  if (progress.CancelRequested()) return false;
  if (!(upperRight.y > lowerLeft.y)) return true;

  // A cancel is asked for at the progress steps, which fall on the starts of rows.
  std::unique_ptr<ListedFaceCover> cover;
  if (request.trimmed) cover = std::make_unique<ListedFaceCover>(mesh);
  const NodeRule rule{invertZ, substituteZeroZ, zeroZSubstitute, request.noData, cover.get()};
  LocationSearch search;
  std::int32_t row = 0;
  double y = lowerLeft.y;
  do {
    const std::int32_t step =
        rows == 0 ? 0 : TruncatedCount((static_cast<double>(row) / static_cast<double>(rows)) * 20.0);
    if (step != lastStep) {
      progress.SetProgressPos(5 * step);
      progress.PumpMessages();
      lastStep = step;
      if (progress.CancelRequested()) return false;
    }
    double x = lowerLeft.x;
    bool rowGoesOn = x < upperRight.x;
    while (rowGoesOn) {
      gridPoints.push_back(
          std::make_unique<Point25D>(Point25D{x, y, SampleNode(locator, rule, search, x, y)}));
      // A resolution below the spacing of doubles at x would never end the row.
      if (!(x + resolution > x)) break;
      x += resolution;
      rowGoesOn = x < upperRight.x;
    }
    ++row;
    if (!(y + resolution > y)) break;  // the same for the rows
    y += resolution;
  } while (y < upperRight.y);
  return true;
}

}  // namespace varnelo
