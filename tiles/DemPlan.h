#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "geometry/Planar.h"
#include "geometry/Vector3.h"
#include "processing/Breaklines.h"

namespace varnelo {

// Without a tile size asked for, a tile's side is chosen for about this many points at the
// data's mean density: a build takes about 600 bytes a point, so a worker stays near 350 MB
// with its margin, and two workers with the main process well under 2 GiB.
inline constexpr double kDemTilePoints = 500000.0;
// Without a tile size, the bins on disk are this many grid spacings wide.
inline constexpr double kDemBinNodes = 256.0;

// What an elevation model is asked to be: the grid of `tin --grid` with these fields.
struct DemSettings {
  double resolution = 2.0;
  double noData = -9999.0;
  // Both or neither; nearly equal corners stand for the extents of the welded points.
  std::optional<Vector3> lowerLeft;
  std::optional<Vector3> upperRight;
  double tileSize = 0.0;         // metres, rounded to whole nodes, at least one; 0: from the density
  double weldTolerance = 0.001;  // 0: no weld
  bool substituteZeroZ = true;   // as the grid: a height of 0 becomes zeroZSubstitute
  double zeroZSubstitute = 0.01;
};

// A box of points; empty while nothing widened it.
struct PointBox {
  double minX = std::numeric_limits<double>::infinity();
  double minY = std::numeric_limits<double>::infinity();
  double maxX = -std::numeric_limits<double>::infinity();
  double maxY = -std::numeric_limits<double>::infinity();

  bool Empty() const { return !(minX <= maxX && minY <= maxY); }
  void Widen(double x, double y) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
  void Widen(const PointBox& other) {
    if (other.Empty()) return;
    Widen(other.minX, other.minY);
    Widen(other.maxX, other.maxY);
  }
  // Whether every point of other lies in this box, boundary included.
  bool Covers(const PointBox& other) const {
    return minX <= other.minX && minY <= other.minY && maxX >= other.maxX && maxY >= other.maxY;
  }
};

// A bin of the points on disk: a square of binSize on a grid from the origin.
struct BinKey {
  std::int64_t ix = 0;
  std::int64_t iy = 0;
  bool operator<(const BinKey& o) const { return ix != o.ix ? ix < o.ix : iy < o.iy; }
};

// The bin column (or row) of a coordinate: monotone in the coordinate, so the bins of the
// points of a range of coordinates lie between the bins of its ends.
inline std::int64_t BinIndex(double coordinate, double binSize) {
  constexpr double kLimit = 1e15;
  const double q = std::floor(coordinate / binSize);
  if (!(q > -kLimit)) return -static_cast<std::int64_t>(kLimit);
  if (!(q < kLimit)) return static_cast<std::int64_t>(kLimit);
  return static_cast<std::int64_t>(q);
}

// Everything a tile job needs: written once by the plan, read by each job.
struct DemPlan {
  DemSettings settings;
  double binSize = 0.0;
  PointBox data;             // of the welded points
  std::uint64_t points = 0;  // welded
  // The convex hull of the welded points, counter-clockwise: beyond it there are none.
  std::vector<PlanarPoint> hull;
  std::vector<BinKey> bins;          // the bins that hold welded points
  Vector3 lowerLeft{0.0, 0.0, 0.0};  // the grid's corners
  Vector3 upperRight{0.0, 0.0, 0.0};
  std::int64_t columns = 0;  // nodes per row and rows, as the grid makes them
  std::int64_t rows = 0;
  std::int64_t nodesPerTile = 1;  // a tile's side in nodes
  std::int64_t tilesX = 0;
  std::int64_t tilesY = 0;
  // The hard breaklines (DemLines.h): the welded points they run through, then the points
  // where they cross; the segments between those, split where they cross, in file order.
  std::vector<Vector3> lineVertices;
  std::vector<BreaklineSegment> lineSegments;

  std::int64_t TileCount() const { return tilesX * tilesY; }
};

// The x positions of the grid's columns and the y positions of its rows, made as the grid
// makes them: from the lower-left corner by repeated addition of the resolution while
// strictly below the upper-right corner, at least one row when the corners span a height.
std::vector<double> GridColumnPositions(const Vector3& lowerLeft, const Vector3& upperRight,
                                        double resolution);
std::vector<double> GridRowPositions(const Vector3& lowerLeft, const Vector3& upperRight, double resolution);

// The width of the bins for the settings: the tile size when one is asked for.
inline double DemBinSize(const DemSettings& settings) {
  return settings.tileSize > 0.0 ? std::max(settings.tileSize, settings.resolution)
                                 : kDemBinNodes * settings.resolution;
}

// The corners, counts and tiles of the plan from its settings and welded points. False when
// the grid has no node or does not fit (GridSizeFits).
bool LayOutDemGrid(DemPlan& plan);

// The nodes of tile `tile` (row-major from the lower left): columns [c0, c1), rows [r0, r1).
struct TileNodeRange {
  std::int64_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
};
TileNodeRange TileNodesOf(const DemPlan& plan, std::int64_t tile);

// The plan in DIR/plan.txt (numbers exact, as hexadecimal floating point), its breaklines
// beside it (SaveDemLines). Load gives an error text, empty on success.
bool SaveDemPlan(const std::string& dir, const DemPlan& plan);
std::string LoadDemPlan(const std::string& dir, DemPlan& plan);

// Where the plan keeps its files.
std::string RawBinPath(const std::string& dir, BinKey key);
std::string WeldedBinPath(const std::string& dir, BinKey key);
std::string TileRasterPath(const std::string& dir, std::int64_t tile);

}  // namespace varnelo
