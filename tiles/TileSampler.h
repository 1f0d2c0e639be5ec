#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/ProgressReporter.h"
#include "tiles/DemPlan.h"
#include "tiles/TilePoint.h"

namespace varnelo {

// The heights of one tile's nodes, row by row from its lowest row, each from left to right.
struct TileHeights {
  TileNodeRange nodes;
  std::vector<double> z;
};

// What sampling a tile took: how often its region was triangulated, the margin and the
// points of the last build.
struct TileFigures {
  int builds = 0;
  double margin = 0.0;
  std::uint64_t loadedPoints = 0;
};

// Where the welded points are: read by region. The plan's bin files, or points held in
// memory (for tests).
class TilePointSource {
 public:
  virtual ~TilePointSource() = default;
  // Appends the points in the box, boundary included. False when they cannot be read.
  virtual bool Load(const PointBox& region, std::vector<TilePoint>& points) = 0;
};

class BinnedPointSource final : public TilePointSource {
 public:
  BinnedPointSource(std::string dir, const DemPlan& plan);
  bool Load(const PointBox& region, std::vector<TilePoint>& points) override;

 private:
  std::string m_dir;
  const DemPlan& m_plan;
};

// Samples the tile's nodes as the grid of the TIN of all welded points samples them. The
// tile and a margin around it are triangulated; a node inside the hull of all points is
// taken only from a face whose circumscribed circle holds no place where a point could be
// that was not loaded (inside that hull but outside the loaded box), or from the hull's
// outline; a node outside that hull is NODATA. Otherwise the margin grows and the region is
// built again, at the latest once it holds all the data. False when points cannot be read.
// progress, when given, gets the range 0 to kDemTileSteps and positions that never go back:
// after the points are loaded, after the triangulation and after each row of nodes, ending
// at kDemTileSteps once the tile is done.
inline constexpr int kDemTileSteps = 1000;
bool SampleDemTile(const DemPlan& plan, std::int64_t tile, TilePointSource& source, TileHeights& heights,
                   TileFigures& figures, ProgressReporter* progress = nullptr);

}  // namespace varnelo
