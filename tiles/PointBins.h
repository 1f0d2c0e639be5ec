#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tiles/DemPlan.h"
#include "tiles/TilePoint.h"

namespace varnelo {

// Bins points into square bins on disk in one pass: each point is appended to its bin's
// file, in the order given, through buffers that together hold at most a fixed number of
// points. The points with a coordinate that is not finite are passed over, as the weld
// never matches them and the triangulation cannot place them.
class PointBinner {
 public:
  PointBinner(std::string dir, double binSize, std::size_t bufferedPoints = std::size_t{1} << 21);

  // A loaded point or, after StartPolylineVertices, a polyline vertex. False once a write
  // has failed.
  bool Add(double x, double y, double z);
  // The vertices added from now on come after every point, whenever they are added.
  void StartPolylineVertices() { m_polylines = true; }
  void StartPoints() { m_polylines = false; }
  // Writes what is buffered. False when a write failed.
  bool Finish();

  const std::map<BinKey, std::uint64_t>& Bins() const { return m_counts; }
  std::uint64_t Added() const { return m_nextPoint + (m_nextVertex - kPolylineOrderBase); }

 private:
  bool Flush();

  std::string m_dir;
  double m_binSize;
  std::size_t m_limit;
  std::size_t m_buffered = 0;
  bool m_polylines = false;
  bool m_failed = false;
  std::uint64_t m_nextPoint = 0;
  std::uint64_t m_nextVertex = kPolylineOrderBase;
  std::map<BinKey, std::vector<TilePoint>> m_buffers;
  std::map<BinKey, std::uint64_t> m_counts;
};

// The weld of the binned points, bin by bin: each bin's points with those of the neighbours
// near enough to reach them are taken in input order, a point within the tolerance (open
// square) of an earlier kept point is dropped, and the bin's kept points go to its welded
// file. The kept points' box and count go to the plan, with the bins that hold any. Chains
// of points each within the tolerance of the one before are followed for `reachTolerances`
// tolerances beyond a bin. False when a file cannot be read or written.
bool WeldBins(const std::string& dir, const std::map<BinKey, std::uint64_t>& rawBins, DemPlan& plan,
              double reachTolerances = 16.0);

}  // namespace varnelo
