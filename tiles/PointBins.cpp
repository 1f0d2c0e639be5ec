/*
 * Spreads a stream of points over raw bin files, then thins each bin into a welded file and
 * records the survivors' box, hull, count and bins in the plan. Finish must come before WeldBins,
 * which sees files only, not the buffers. The bin size given to the binner and plan.binSize must
 * agree, because the weld works out each point's bin again. Both stages append, so the directory
 * must start without bin files or old records would mix in.
 */
#include "tiles/PointBins.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "tiles/PointHull.h"

namespace varnelo {

PointBinner::PointBinner(std::string dir, double binSize, std::size_t bufferedPoints)
    : m_dir(std::move(dir)), m_binSize(binSize), m_limit(std::max<std::size_t>(bufferedPoints, 1)) {}

bool PointBinner::Add(double x, double y, double z) {
  if (m_failed) return false;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return true;
  const BinKey key{BinIndex(x, m_binSize), BinIndex(y, m_binSize)};
  // Two counters keep the input order apart: vertices count from 2^62, so they sort behind every
  // point even when the two kinds are added in turns.
  const std::uint64_t order = m_polylines ? m_nextVertex++ : m_nextPoint++;
  m_buffers[key].push_back({x, y, z, order});
  ++m_counts[key];
  // The limit counts points over all bins together. With a limit of 2, the second point writes out
  // both, whichever bins they fell in.
  if (++m_buffered >= m_limit) return Flush();
  return true;
}

bool PointBinner::Flush() {
  for (auto& [key, points] : m_buffers) {
    if (points.empty()) continue;
    // A failed write does not stop the loop, but the flag stays set, so the lost points cannot go
    // unnoticed: Add and Finish return false from then on.
    if (!AppendTilePoints(RawBinPath(m_dir, key), points)) m_failed = true;
    points.clear();
    points.shrink_to_fit();
  }
  m_buffers.clear();
  m_buffered = 0;
  return !m_failed;
}

bool PointBinner::Finish() {
  return Flush();
}

namespace {

// The kept points so far, bucketed by cells of the tolerance's size: a point's open
// tolerance square reaches the nine cells around its own at most.
class WeldCells {
 public:
  explicit WeldCells(double tolerance) : m_tolerance(tolerance) {}

  // The comparison is strict on each axis: with a tolerance of 0.5, points at x 1.0 and 1.5 are
  // both kept, whatever their y.
  bool Matches(const TilePoint& p) const {
    const std::int64_t cx = Cell(p.x);
    const std::int64_t cy = Cell(p.y);
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        const auto found = m_cells.find(Key(cx + dx, cy + dy));
        if (found == m_cells.end()) continue;
        for (const TilePoint& v : found->second) {
          if (std::fabs(p.x - v.x) < m_tolerance && std::fabs(p.y - v.y) < m_tolerance) return true;
        }
      }
    }
    return false;
  }
  void Keep(const TilePoint& p) { m_cells[Key(Cell(p.x), Cell(p.y))].push_back(p); }

 private:
  std::int64_t Cell(double v) const { return BinIndex(v, m_tolerance); }
  static std::uint64_t Key(std::int64_t x, std::int64_t y) {
    return static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(y);
  }
  // Cells that share a key share a list: the distance test sorts them out.
  double m_tolerance;
  std::unordered_map<std::uint64_t, std::vector<TilePoint>> m_cells;
};

}  // namespace

bool WeldBins(const std::string& dir, const std::map<BinKey, std::uint64_t>& rawBins, DemPlan& plan,
              double reachTolerances) {
  const double tolerance = plan.settings.weldTolerance;
  const bool weld = tolerance > 0.0 && std::isfinite(tolerance);
  // A tolerance of 0.01 with 16 steps gives a reach of 0.16. Only the eight adjacent bins are
  // searched, so the reach has to stay below the bin size.
  const double reach = weld ? tolerance * reachTolerances : 0.0;
  const double size = plan.binSize;
  plan.data = PointBox{};
  plan.points = 0;
  plan.bins.clear();
  // The hull of all points is the hull of the bins' hulls' corners.
  std::vector<PlanarPoint> corners;
  for (const auto& [key, count] : rawBins) {
    std::vector<TilePoint> points;
    if (!ReadTilePoints(RawBinPath(dir, key), points)) return false;
    if (weld) {
      // The neighbours' points whose reach touches this bin.
      for (std::int64_t dx = -1; dx <= 1; ++dx) {
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
          const BinKey other{key.ix + dx, key.iy + dy};
          if ((dx == 0 && dy == 0) || !rawBins.contains(other)) continue;
          std::vector<TilePoint> near;
          if (!ReadTilePoints(RawBinPath(dir, other), near)) return false;
          for (const TilePoint& p : near) {
            // With bins of 100 starting at 0 and a reach of 0.16, bin 0 borrows a point at x 100.1
            // (99.94 falls in it) but not one at 100.2.
            if (BinIndex(p.x - reach, size) <= key.ix && key.ix <= BinIndex(p.x + reach, size) &&
                BinIndex(p.y - reach, size) <= key.iy && key.iy <= BinIndex(p.y + reach, size)) {
              points.push_back(p);
            }
          }
        }
      }
      std::sort(points.begin(), points.end(),
                [](const TilePoint& a, const TilePoint& b) { return a.order < b.order; });
    }
    std::vector<TilePoint> kept;
    // Without a weld the cells are not used; 1.0 merely stands in for a tolerance that may be zero
    // or not finite.
    WeldCells cells(weld ? tolerance : 1.0);
    for (const TilePoint& p : points) {
      if (weld) {
        if (cells.Matches(p)) continue;
        cells.Keep(p);
      }
      // Borrowed points are dropped only here, after Keep: they must first knock out later points
      // of this bin, while their own bin writes them.
      if (BinIndex(p.x, size) == key.ix && BinIndex(p.y, size) == key.iy) kept.push_back(p);
    }
    if (kept.empty()) continue;
    std::vector<PlanarPoint> positions;
    positions.reserve(kept.size());
    for (const TilePoint& p : kept) {
      plan.data.Widen(p.x, p.y);
      positions.push_back({p.x, p.y});
    }
    const std::vector<PlanarPoint> binHull = ConvexHullOf(std::move(positions));
    corners.insert(corners.end(), binHull.begin(), binHull.end());
    plan.points += kept.size();
    plan.bins.push_back(key);
    if (!AppendTilePoints(WeldedBinPath(dir, key), kept)) return false;
  }
  // The plan is complete only from here on; a false return above leaves it partly filled.
  plan.hull = ConvexHullOf(std::move(corners));
  return true;
}

}  // namespace varnelo
