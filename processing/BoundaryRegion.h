#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/InputData.h"
#include "geometry/Planar.h"
#include "processing/ConvexClip.h"
#include "processing/FaceIndex.h"

namespace varnelo {

using BoundaryRing = std::vector<PlanarPoint>;

// Room for the work of BoundaryRegion::CutInside: one for each thread that cuts.
struct BoundaryCutScratch {
  std::vector<std::uint32_t> m_marks;
  std::uint32_t m_search = 0;
  std::vector<std::uint32_t> m_near;
  std::vector<ConvexPolygon> m_cells;
  std::vector<ConvexPolygon> m_nextCells;
  ConvexPolygon m_part;
  std::vector<double> m_values;
};

// The rings of the polylines on these layers (bytes, case-sensitive): every polyline that is
// closed, by its flag or by ending where it starts, with at least three corners. A ring does
// not repeat its first corner at the end.
std::vector<BoundaryRing> BoundaryRings(const PolylineList& polylines,
                                        const std::vector<std::string>& layers);

// The plan region that closed rings enclose by the even-odd rule: a point is inside when a
// ray from it crosses the rings an odd number of times, so a ring inside a ring is a hole,
// one inside that an island, and where rings cross each other the parts covered twice are
// out. Held relative to an origin, as a FaceIndex holds its faces: the rings' segments are
// listed in a grid of buckets, and a bucket that no segment meets knows whether it is inside.
class BoundaryRegion {
 public:
  BoundaryRegion(const std::vector<BoundaryRing>& rings, PlanarPoint origin);

  // Whether (x, y), relative to the origin, is inside. A point on a ring may count either
  // way: it has no area.
  bool Contains(double x, double y) const;
  // The plan extent of the rings, relative to the origin; empty without rings.
  PlanarBox Extent() const { return m_extent; }

  // Cuts the convex polygon (counter-clockwise, relative to the origin) along the lines of
  // the ring segments that cross it into convex cells that no ring crosses, and appends
  // those inside the region to `inside` (their sides tagged kNoSide).
  void CutInside(const ConvexPolygon& polygon, std::vector<ConvexPolygon>& inside,
                 BoundaryCutScratch& scratch) const;

 private:
  struct Segment {
    double ax;
    double ay;
    double bx;
    double by;
  };
  enum class CellState : std::uint8_t { Out, In, Crossed };

  std::int64_t Column(double x) const;
  std::int64_t Row(double y) const;
  // The bucket in row r and column c, counted row by row.
  std::size_t Bucket(std::int64_t r, std::int64_t c) const {
    return static_cast<std::size_t>(r * m_columns + c);
  }
  bool RayParity(double x, double y) const;

  std::vector<Segment> m_segments;
  PlanarBox m_extent{0.0, 0.0, -1.0, -1.0};
  double m_cellSize = 1.0;
  std::int64_t m_columns = 0;
  std::int64_t m_rows = 0;
  std::vector<std::uint32_t> m_cellFirst;  // bucket b lists m_cellSegments[m_cellFirst[b], ...[b + 1])
  std::vector<std::uint32_t> m_cellSegments;
  std::vector<CellState> m_cellState;
  std::vector<std::uint32_t> m_rowFirst;  // the segments whose Y range meets each row of buckets
  std::vector<std::uint32_t> m_rowSegments;
};

}  // namespace varnelo
