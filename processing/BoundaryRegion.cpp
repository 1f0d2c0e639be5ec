/*
 * Tells which places lie inside a set of closed rings and cuts convex polygons down to the parts
 * inside. The constructor files the ring segments in a grid, by bucket and by row, and marks each
 * bucket free of segments as in or out. Contains answers from that mark and counts crossings only
 * in the other buckets. CutInside gathers nearby segments from the same buckets, splits the
 * polygon along them and asks Contains about each piece. Inside means an odd number of crossings,
 * so a ring within a ring makes a hole, whichever way either runs.
 */
#include "processing/BoundaryRegion.h"

#include <algorithm>
#include <cmath>

#include "geometry/Orientation.h"

namespace varnelo {

namespace {

// Buckets per segment, and the most buckets a side may have.
constexpr double kBucketsPerSegment = 1.0;
constexpr double kMaxBucketsPerSide = 2048.0;

// Whether the segment from a to b runs through the convex polygon for more than a point.
bool SegmentEnters(const ConvexPolygon& polygon, double ax, double ay, double bx, double by) {
  // t0 to t1 is the stretch of the segment still left of all edges seen so far, as fractions of
  // its length. The polygon must run counter-clockwise, since a negative value counts as outside.
  double t0 = 0.0;
  double t1 = 1.0;
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) {
    const ClipVertex& p = polygon[i];
    const ClipVertex& q = polygon[i + 1 == n ? 0 : i + 1];
    const double ex = q.x - p.x;
    const double ey = q.y - p.y;
    const double va = ex * (ay - p.y) - ey * (ax - p.x);
    const double vb = ex * (by - p.y) - ey * (bx - p.x);
    if (va < 0.0 && vb < 0.0) return false;
    if (va >= 0.0 && vb >= 0.0) continue;
    // Where the segment crosses the edge's line: va -1 and vb 3 give t 0.25, and as the segment
    // comes from outside, t0 rises to 0.25. The signs differ here, so the divisor is not 0.
    const double t = va / (va - vb);
    if (va < 0.0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (!(t0 < t1)) return false;
  }
  return t0 < t1;
}

}  // namespace

std::vector<BoundaryRing> BoundaryRings(const PolylineList& polylines,
                                        const std::vector<std::string>& layers) {
  std::vector<BoundaryRing> rings;
  for (const auto& polyline : polylines) {
    if (std::find(layers.begin(), layers.end(), polyline->m_layer) == layers.end()) continue;
    const std::vector<Vector3>& v = polyline->m_vertices;
    if (v.empty()) continue;
    // Compared exactly and in plan only; a difference in z does not keep the ring open.
    const bool endsAtStart = v.size() > 1 && v.front().x == v.back().x && v.front().y == v.back().y;
    if (!polyline->m_closed && !endsAtStart) continue;
    BoundaryRing ring;
    for (const Vector3& p : v) ring.push_back({p.x, p.y});
    // Without the repeated corner the count below is of real corners: A B C A leaves 3 and is
    // kept, A B A leaves 2 and is dropped.
    if (endsAtStart) ring.pop_back();
    if (ring.size() >= 3) rings.push_back(std::move(ring));
  }
  return rings;
}

BoundaryRegion::BoundaryRegion(const std::vector<BoundaryRing>& rings, PlanarPoint origin) {
  for (const BoundaryRing& ring : rings) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const PlanarPoint& a = ring[i];
      const PlanarPoint& b = ring[i + 1 == ring.size() ? 0 : i + 1];
      // Values that are not finite must stay out, as the extent and the whole grid are computed
      // from the segments.
      if ((a.x == b.x && a.y == b.y) || !std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) ||
          !std::isfinite(b.y))
        continue;
      // From here on everything is relative to origin, so the points and polygons asked about must
      // be too.
      m_segments.push_back({a.x - origin.x, a.y - origin.y, b.x - origin.x, b.y - origin.y});
    }
  }
  // The grid stays unbuilt then, which is why Contains and CutInside test m_segments before
  // touching it.
  if (m_segments.empty()) return;
  m_extent = {m_segments[0].ax, m_segments[0].ay, m_segments[0].ax, m_segments[0].ay};
  for (const Segment& s : m_segments) {
    m_extent.minX = std::min({m_extent.minX, s.ax, s.bx});
    m_extent.minY = std::min({m_extent.minY, s.ay, s.by});
    m_extent.maxX = std::max({m_extent.maxX, s.ax, s.bx});
    m_extent.maxY = std::max({m_extent.maxY, s.ay, s.by});
  }
  // Segments all on one horizontal or vertical line would give a side of 0 and, without this
  // floor, an area of 0.
  const double width = std::max(m_extent.maxX - m_extent.minX, 1e-9);
  const double height = std::max(m_extent.maxY - m_extent.minY, 1e-9);
  const double buckets = std::max(1.0, kBucketsPerSegment * static_cast<double>(m_segments.size()));
  // 100 segments over 200 by 50 give a cell size of sqrt(10000 / 100) = 10, hence 21 columns and 6
  // rows. The second term takes over for long, thin extents and bounds the buckets on the longer
  // side.
  m_cellSize = std::max(std::sqrt(width * height / buckets), std::max(width, height) / kMaxBucketsPerSide);
  m_columns = std::max<std::int64_t>(1, static_cast<std::int64_t>(width / m_cellSize) + 1);
  m_rows = std::max<std::int64_t>(1, static_cast<std::int64_t>(height / m_cellSize) + 1);

  // Each segment goes into the rows of its Y range, and within each row into the buckets of
  // the X range it has there (one more on either side, for the rounding).
  const auto cells = static_cast<std::size_t>(m_columns * m_rows);
  const auto rows = static_cast<std::size_t>(m_rows);
  // Run twice, first to count and then to fill, so it must visit the same places both times.
  auto forEachPlace = [&](const Segment& s, auto&& row, auto&& cell) {
    const std::int64_t r0 = Row(std::min(s.ay, s.by));
    const std::int64_t r1 = Row(std::max(s.ay, s.by));
    for (std::int64_t r = r0; r <= r1; ++r) {
      row(static_cast<std::size_t>(r));
      double x0 = std::min(s.ax, s.bx);
      double x1 = std::max(s.ax, s.bx);
      // A horizontal segment keeps its full X range, as the division below would be by 0.
      if (s.ay != s.by) {
        const double bandLow =
            std::max(m_extent.minY + static_cast<double>(r) * m_cellSize, std::min(s.ay, s.by));
        const double bandHigh =
            std::min(m_extent.minY + static_cast<double>(r + 1) * m_cellSize, std::max(s.ay, s.by));
        const double xa = s.ax + (bandLow - s.ay) * (s.bx - s.ax) / (s.by - s.ay);
        const double xb = s.ax + (bandHigh - s.ay) * (s.bx - s.ax) / (s.by - s.ay);
        x0 = std::max(x0, std::min(xa, xb));
        x1 = std::min(x1, std::max(xa, xb));
        // Rounding can leave the two ends in the wrong order for a nearly vertical segment.
        if (x0 > x1) std::swap(x0, x1);
      }
      const std::int64_t c0 = std::max<std::int64_t>(Column(x0) - 1, 0);
      const std::int64_t c1 = std::min<std::int64_t>(Column(x1) + 1, m_columns - 1);
      for (std::int64_t c = c0; c <= c1; ++c) cell(Bucket(r, c));
    }
  };
  // Counts go one place further on, so that the running sum turns them into starts: counts 2, 0, 3
  // become 0, 2, 2, 5, and bucket b owns the entries from m_cellFirst[b] up to m_cellFirst[b + 1].
  m_cellFirst.assign(cells + 1, 0);
  m_rowFirst.assign(rows + 1, 0);
  for (const Segment& s : m_segments) {
    forEachPlace(
        s, [&](std::size_t r) { ++m_rowFirst[r + 1]; }, [&](std::size_t b) { ++m_cellFirst[b + 1]; });
  }
  for (std::size_t b = 0; b < cells; ++b) m_cellFirst[b + 1] += m_cellFirst[b];
  for (std::size_t r = 0; r < rows; ++r) m_rowFirst[r + 1] += m_rowFirst[r];
  m_cellSegments.resize(m_cellFirst[cells]);
  m_rowSegments.resize(m_rowFirst[rows]);
  {
    // Working copies of the starts, moved on as entries are placed; the starts themselves must
    // stay as they are for the lookups.
    std::vector<std::uint32_t> nextCell(m_cellFirst.begin(), m_cellFirst.end() - 1);
    std::vector<std::uint32_t> nextRow(m_rowFirst.begin(), m_rowFirst.end() - 1);
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
      const auto id = static_cast<std::uint32_t>(i);
      forEachPlace(
          m_segments[i], [&](std::size_t r) { m_rowSegments[nextRow[r]++] = id; },
          [&](std::size_t b) { m_cellSegments[nextCell[b]++] = id; });
    }
  }

  // The state of each bucket no segment meets: along the line through the middle of its
  // row, the crossings to the right of its middle, counted.
  m_cellState.assign(cells, CellState::Crossed);
  std::vector<double> crossings;
  for (std::int64_t r = 0; r < m_rows; ++r) {
    const double y = m_extent.minY + (static_cast<double>(r) + 0.5) * m_cellSize;
    crossings.clear();
    for (std::uint32_t k = m_rowFirst[static_cast<std::size_t>(r)];
         k < m_rowFirst[static_cast<std::size_t>(r) + 1]; ++k) {
      const Segment& s = m_segments[m_rowSegments[k]];
      // A corner exactly at y counts for only one of two segments that pass through it upwards or
      // downwards. Horizontal segments drop out as well, which keeps the divisor from being 0.
      if ((s.ay > y) == (s.by > y)) continue;
      crossings.push_back(s.ax + (y - s.ay) * (s.bx - s.ax) / (s.by - s.ay));
    }
    std::sort(crossings.begin(), crossings.end());
    std::size_t left = 0;  // crossings at or left of the bucket's middle
    for (std::int64_t c = 0; c < m_columns; ++c) {
      const std::size_t b = Bucket(r, c);
      const double x = m_extent.minX + (static_cast<double>(c) + 0.5) * m_cellSize;
      while (left < crossings.size() && crossings[left] <= x) ++left;
      // Buckets with segments stay Crossed. In the others the middle speaks for the whole bucket:
      // with crossings at 2, 5 and 9 and the middle at 6, one is left to the right, so it is in.
      if (m_cellFirst[b] != m_cellFirst[b + 1]) continue;
      m_cellState[b] = (crossings.size() - left) % 2 == 1 ? CellState::In : CellState::Out;
    }
  }
}

std::int64_t BoundaryRegion::Column(double x) const {
  const double i = std::floor((x - m_extent.minX) / m_cellSize);
  // Written so that NaN ends in column 0 too. The cap at 1e15 below comes before the cast, because
  // a double too large for the integer type has no defined conversion.
  if (!(i > 0.0)) return 0;
  return std::min(static_cast<std::int64_t>(std::min(i, 1e15)), m_columns - 1);
}

std::int64_t BoundaryRegion::Row(double y) const {
  const double j = std::floor((y - m_extent.minY) / m_cellSize);
  if (!(j > 0.0)) return 0;
  return std::min(static_cast<std::int64_t>(std::min(j, 1e15)), m_rows - 1);
}

bool BoundaryRegion::RayParity(double x, double y) const {
  // A ray to the right; a segment ending at the ray's height counts at its upper end only.
  const auto r = static_cast<std::size_t>(Row(y));
  bool inside = false;
  // The row's list is enough, since a segment that spans y is filed in the row of y.
  for (std::uint32_t k = m_rowFirst[r]; k < m_rowFirst[r + 1]; ++k) {
    const Segment& s = m_segments[m_rowSegments[k]];
    if ((s.ay > y) == (s.by > y)) continue;
    const int turn = Orientation(s.ax, s.ay, s.bx, s.by, x, y);
    // The crossing is to the right when the point lies left of an upward segment or right of a
    // downward one, so the wanted sign turns with the direction.
    if (s.by > s.ay ? turn > 0 : turn < 0) inside = !inside;
  }
  return inside;
}

bool BoundaryRegion::Contains(double x, double y) const {
  if (m_segments.empty() ||
      !(x >= m_extent.minX && x <= m_extent.maxX && y >= m_extent.minY && y <= m_extent.maxY))
    return false;
  const CellState state = m_cellState[Bucket(Row(y), Column(x))];
  if (state != CellState::Crossed) return state == CellState::In;
  return RayParity(x, y);
}

// Adds to inside without clearing it. The polygon must be convex and counter-clockwise, and
// scratch is working memory that can be kept from call to call.
void BoundaryRegion::CutInside(const ConvexPolygon& polygon, std::vector<ConvexPolygon>& inside,
                               BoundaryCutScratch& scratch) const {
  if (polygon.size() < 3 || m_segments.empty()) return;
  const PlanarBox box = BoxOf(polygon);
  if (box.maxX < m_extent.minX || box.minX > m_extent.maxX || box.maxY < m_extent.minY ||
      box.minY > m_extent.maxY)
    return;
  // Column and Row clamp to the grid, so the buckets alone would not show that part of the polygon
  // lies past the extent, which is outside.
  const bool beyond = box.minX < m_extent.minX || box.maxX > m_extent.maxX || box.minY < m_extent.minY ||
                      box.maxY > m_extent.maxY;
  const std::int64_t c0 = Column(box.minX);
  const std::int64_t c1 = Column(box.maxX);
  const std::int64_t r0 = Row(box.minY);
  const std::int64_t r1 = Row(box.maxY);

  // The segments of the crossed buckets under the polygon, each once.
  if (scratch.m_marks.size() != m_segments.size()) scratch.m_marks.assign(m_segments.size(), 0);
  // A new search number makes all earlier marks stale without clearing them. When it wraps to 0,
  // old marks could match again, so they are cleared and counting restarts at 1.
  if (++scratch.m_search == 0) {
    std::fill(scratch.m_marks.begin(), scratch.m_marks.end(), 0u);
    scratch.m_search = 1;
  }
  scratch.m_near.clear();
  bool anyIn = false;
  bool anyOut = beyond;
  for (std::int64_t r = r0; r <= r1; ++r) {
    for (std::int64_t c = c0; c <= c1; ++c) {
      const std::size_t b = Bucket(r, c);
      anyIn = anyIn || m_cellState[b] == CellState::In;
      anyOut = anyOut || m_cellState[b] == CellState::Out;
      for (std::uint32_t k = m_cellFirst[b]; k < m_cellFirst[b + 1]; ++k) {
        const std::uint32_t s = m_cellSegments[k];
        if (scratch.m_marks[s] == scratch.m_search) continue;
        scratch.m_marks[s] = scratch.m_search;
        scratch.m_near.push_back(s);
      }
    }
  }
  // No segment is near and the buckets agree, so the polygon is kept whole or dropped whole.
  if (scratch.m_near.empty() && !(anyIn && anyOut)) {
    if (anyIn) {
      inside.push_back(polygon);
      for (ClipVertex& v : inside.back()) v.m_side = kNoSide;
    }
    return;
  }

  // Each segment that runs through a cell cuts it in two along its line.
  scratch.m_cells.assign(1, polygon);
  for (const std::uint32_t id : scratch.m_near) {
    const Segment& s = m_segments[id];
    const SideLine left{s.ax, s.ay, s.bx - s.ax, s.by - s.ay, 1.0};
    const SideLine right{s.ax, s.ay, s.bx - s.ax, s.by - s.ay, -1.0};
    scratch.m_nextCells.clear();
    for (ConvexPolygon& cell : scratch.m_cells) {
      // The cut follows the segment's whole line, past its ends, so cells it does not run through
      // are left uncut; otherwise they would break into needless pieces.
      if (!SegmentEnters(cell, s.ax, s.ay, s.bx, s.by)) {
        scratch.m_nextCells.push_back(std::move(cell));
        continue;
      }
      ClipByLine(cell, left, kNoSide, scratch.m_part, scratch.m_values);
      // Copied, not moved, because m_part is filled again for the other half.
      if (!scratch.m_part.empty()) scratch.m_nextCells.push_back(scratch.m_part);
      ClipByLine(cell, right, kNoSide, scratch.m_part, scratch.m_values);
      if (!scratch.m_part.empty()) scratch.m_nextCells.push_back(scratch.m_part);
    }
    scratch.m_cells.swap(scratch.m_nextCells);
  }
  for (ConvexPolygon& cell : scratch.m_cells) {
    if (!(DoubleArea(cell) > 0.0)) continue;
    // No segment runs through a finished cell any more, so one inner point decides for all of it;
    // a corner would not do, as it may lie on the boundary. A square from 0 to 4 cut at x = 1 has
    // middles at 0.5 and 2.5, and with the region to the right only the second is kept.
    const PlanarPoint middle = MeanCorner(cell);
    if (!Contains(middle.x, middle.y)) continue;
    for (ClipVertex& v : cell) v.m_side = kNoSide;
    inside.push_back(std::move(cell));
  }
}

}  // namespace varnelo
