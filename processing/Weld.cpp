#include "processing/Weld.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "support/HugePageAllocator.h"

namespace varnelo {
namespace {

void WidenExtents(Mesh25D& mesh, double x, double y, double z) {
  if (mesh.m_minX > x) mesh.m_minX = x;
  if (mesh.m_minY > y) mesh.m_minY = y;
  if (mesh.m_minZ > z) mesh.m_minZ = z;
  if (mesh.m_maxX < x) mesh.m_maxX = x;
  if (mesh.m_maxY < y) mesh.m_maxY = y;
  if (mesh.m_maxZ < z) mesh.m_maxZ = z;
}

// Buckets the vertices into square cells a few tolerances wide so that a point is compared
// only with the vertices of the one to four cells its tolerance square can reach, instead
// of with the whole vertex list. (Cells of the tolerance's size would mean nine cells per
// point, each a cache miss on a large input; much wider ones would collect many vertices
// in dense clusters.) It answers exactly what the scan from index 0
// would answer: the matching vertex with the lowest index.
//
// Why it cannot miss a match: a matching vertex lies within `reach` (the tolerance plus a
// margin for the rounding of the difference) of the point, so its coordinate lies between
// the rounded p - reach and p + reach; the cell of a coordinate is monotone in the
// coordinate (division, floor and the clamp all are), so its cell lies between the cells of
// those two bounds. Clamping keeps huge quotients in range; when the bounds end up far
// apart in cells (a reach that overflows, coordinates beyond the clamp), and for an infinite
// tolerance, the search falls back to the plain scan.
class WeldIndex {
 public:
  WeldIndex(double tolerance, std::size_t expectedVertices)
      : m_tolerance(tolerance),
        m_cellSize(std::isfinite(kCellTolerances * tolerance) ? kCellTolerances * tolerance : tolerance),
        m_reach(tolerance * (1.0 + 0x1p-40)),
        m_scanOnly(!std::isfinite(tolerance)) {
    std::size_t capacity = 16;
    while (capacity < 2 * expectedVertices) capacity *= 2;
    m_cells.assign(capacity, Cell{});
    m_vertices.reserve(expectedVertices);
  }

  // Takes the next vertex of the mesh (its index is the number of vertices taken so far).
  // Vertices with a non-finite coordinate can never match (the difference is NaN or
  // infinite), so they stay out of the cells.
  void Append(double x, double y) {
    const auto index = static_cast<std::int32_t>(m_vertices.size());
    m_vertices.push_back(Entry{x, y, kNoIndex});
    if (m_scanOnly || !std::isfinite(x) || !std::isfinite(y)) return;
    Cell& cell = FindOrAddCell(CellOf(x), CellOf(y));
    if (cell.head == kNoIndex) {
      cell.head = index;
    } else {
      m_vertices[At(cell.tail)].next = index;
    }
    cell.tail = index;
  }

  // Asks for the slot of the point's cell, which a lookup of the point a few turns later
  // reads: the slots of successive points lie far apart in a table far larger than the cache.
  // Inlined by force: a call whose only effect is a prefetch counts as having no effect, and
  // the compiler drops it.
  [[gnu::always_inline]] void Prefetch(double x, double y) const {
    if (m_scanOnly || !std::isfinite(x) || !std::isfinite(y)) return;
    __builtin_prefetch(&m_cells[Slot(CellOf(x), CellOf(y)) & (m_cells.size() - 1)], 1);
  }

  // Lowest index of a vertex that the point matches, or kNoIndex.
  std::int32_t FindFirstMatch(double x, double y) const {
    if (!std::isfinite(x) || !std::isfinite(y)) return kNoIndex;
    if (m_scanOnly) return ScanAll(x, y);
    const std::int64_t x0 = CellOf(x - m_reach), x1 = CellOf(x + m_reach);
    const std::int64_t y0 = CellOf(y - m_reach), y1 = CellOf(y + m_reach);
    if (x1 - x0 > kMaxSpan || y1 - y0 > kMaxSpan) return ScanAll(x, y);

    std::int32_t best = kNoIndex;
    for (std::int64_t cx = x0; cx <= x1; ++cx) {
      for (std::int64_t cy = y0; cy <= y1; ++cy) {
        const Cell* cell = FindCell(cx, cy);
        if (cell == nullptr) continue;
        // Each cell lists its vertices in increasing index order: the first match in a
        // cell is that cell's best, and nothing past the current best can win.
        for (std::int32_t i = cell->head; i != kNoIndex; i = m_vertices[At(i)].next) {
          if (best != kNoIndex && i >= best) break;
          if (Matches(x, y, m_vertices[At(i)])) {
            best = i;
            break;
          }
        }
      }
    }
    return best;
  }

 private:
  // A copy of a vertex's position beside its link, so that a lookup touches one array.
  struct Entry {
    double x;
    double y;
    std::int32_t next;  // the next vertex of the same cell
  };

  struct Cell {
    std::int64_t cx = 0;
    std::int64_t cy = 0;
    std::int32_t head = kNoIndex;  // kNoIndex marks a free slot
    std::int32_t tail = kNoIndex;
  };
  // The cells and the vertex entries are read at random: huge pages spare most address
  // translation misses and most of the page faults of fresh arrays.
  using Table = std::vector<Cell, HugePageAllocator<Cell>>;

  static constexpr double kCellTolerances = 4.0;
  // Cell coordinates are clamped to +-2^61 so that the difference of two never overflows.
  static constexpr double kCellLimit = 0x1p61;
  // p +- reach covers one or two cells; anything wider means degenerate input.
  static constexpr std::int64_t kMaxSpan = 3;

  // The match test: an open square around the vertex, X first; a NaN makes it fail.
  bool Matches(double px, double py, const Entry& v) const {
    return std::fabs(px - v.x) < m_tolerance && std::fabs(py - v.y) < m_tolerance;
  }

  std::int64_t CellOf(double v) const {
    const double q = std::floor(v / m_cellSize);
    if (!(q > -kCellLimit)) return -static_cast<std::int64_t>(kCellLimit);
    if (!(q < kCellLimit)) return static_cast<std::int64_t>(kCellLimit);
    return static_cast<std::int64_t>(q);
  }

  std::int32_t ScanAll(double x, double y) const {
    for (std::size_t i = 0; i < m_vertices.size(); ++i) {
      if (Matches(x, y, m_vertices[i])) return static_cast<std::int32_t>(i);
    }
    return kNoIndex;
  }

  // Runs of four cells along Y share a hashed base and sit in consecutive slots, so the
  // three cells of a lookup column mostly share a cache line.
  static std::size_t Slot(std::int64_t cx, std::int64_t cy) {
    std::uint64_t h =
        static_cast<std::uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(cy >> 2);
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 31;
    return static_cast<std::size_t>((h << 2) | static_cast<std::uint64_t>(cy & 3));
  }

  const Cell* FindCell(std::int64_t cx, std::int64_t cy) const {
    const std::size_t mask = m_cells.size() - 1;
    for (std::size_t slot = Slot(cx, cy) & mask;; slot = (slot + 1) & mask) {
      const Cell& cell = m_cells[slot];
      if (cell.head == kNoIndex) return nullptr;
      if (cell.cx == cx && cell.cy == cy) return &cell;
    }
  }

  Cell& FindOrAddCell(std::int64_t cx, std::int64_t cy) {
    if (2 * (m_used + 1) > m_cells.size()) Grow();
    const std::size_t mask = m_cells.size() - 1;
    for (std::size_t slot = Slot(cx, cy) & mask;; slot = (slot + 1) & mask) {
      Cell& cell = m_cells[slot];
      if (cell.head == kNoIndex) {
        cell.cx = cx;
        cell.cy = cy;
        ++m_used;
        return cell;
      }
      if (cell.cx == cx && cell.cy == cy) return cell;
    }
  }

  void Grow() {
    Table old(2 * m_cells.size());
    old.swap(m_cells);
    const std::size_t mask = m_cells.size() - 1;
    for (const Cell& cell : old) {
      if (cell.head == kNoIndex) continue;
      std::size_t slot = Slot(cell.cx, cell.cy) & mask;
      while (m_cells[slot].head != kNoIndex) slot = (slot + 1) & mask;
      m_cells[slot] = cell;
    }
  }

  double m_tolerance;
  double m_cellSize;
  double m_reach;
  bool m_scanOnly;  // an infinite tolerance has no cells: every finite point is in reach
  Table m_cells;    // open addressing, power-of-two size, at most half full
  std::size_t m_used = 0;
  std::vector<Entry, HugePageAllocator<Entry>> m_vertices;  // indexed like the mesh's vertex list
};

// Points whose cells are asked for ahead of their lookup.
constexpr std::size_t kLookAhead = 16;

// Offers points to one mesh. Welding is off when asked, and also when the tolerance cannot
// match anything under the strict test (zero, negative or NaN).
class Welder {
 public:
  Welder(Mesh25D& mesh, double tolerance, bool weld, std::size_t pointsToOffer) : m_mesh(mesh) {
    if (!weld || !(tolerance > 0.0)) return;
    m_lookup = std::make_unique<WeldIndex>(tolerance, mesh.m_vertices.size() + pointsToOffer);
    for (const Vertex25D* v : mesh.m_vertices) m_lookup->Append(v->x, v->y);
  }

  [[gnu::always_inline]] void Prefetch(double x, double y) const {
    if (m_lookup) m_lookup->Prefetch(x, y);
  }

  // Returns the position in the mesh's vertex list of the vertex that stands for the point.
  std::int32_t Offer(double x, double y, double z) {
    if (m_lookup) {
      const std::int32_t match = m_lookup->FindFirstMatch(x, y);
      if (match != kNoIndex) return match;
    }
    m_mesh.AddVertex(x, y, z);
    WidenExtents(m_mesh, x, y, z);
    if (m_lookup) m_lookup->Append(x, y);
    return static_cast<std::int32_t>(m_mesh.m_vertices.size() - 1);
  }

 private:
  Mesh25D& m_mesh;
  std::unique_ptr<WeldIndex> m_lookup;  // none when not welding
};

}  // namespace

void WeldPoints(Mesh25D& mesh, double tolerance, const PointList& points, bool weld) {
  Welder welder(mesh, tolerance, weld, points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i + kLookAhead < points.size()) welder.Prefetch(points[i + kLookAhead]->x, points[i + kLookAhead]->y);
    const Point25D& p = *points[i];
    welder.Offer(p.x, p.y, p.z);
  }
}

namespace {

// Offers every polyline point in list order, handing keep the vertex position each became.
template <typename Keep>
void OfferPolylinePoints(Mesh25D& mesh, double tolerance, const PolylineList& polylines, bool weld,
                         Keep keep) {
  Welder welder(mesh, tolerance, weld, PointsInPolylines(polylines));
  for (const auto& polyline : polylines) {
    for (const Vector3& p : polyline->m_vertices) keep(welder.Offer(p.x, p.y, p.z));
  }
}

}  // namespace

void WeldPolylinePoints(Mesh25D& mesh, double tolerance, const PolylineList& polylines, bool weld) {
  OfferPolylinePoints(mesh, tolerance, polylines, weld, [](std::int32_t) {});
}

void WeldPolylinePoints(Mesh25D& mesh, double tolerance, const PolylineList& polylines, bool weld,
                        std::vector<std::int32_t>& vertexOfPoint) {
  vertexOfPoint.clear();
  vertexOfPoint.reserve(PointsInPolylines(polylines));
  OfferPolylinePoints(mesh, tolerance, polylines, weld,
                      [&](std::int32_t vertex) { vertexOfPoint.push_back(vertex); });
}

void WeldPolylinePoints(Mesh25D& mesh, double tolerance, const PolylineList& polylines, bool weld,
                        std::vector<std::int32_t>& vertexOfPoint,
                        const std::function<bool(const Polyline25D&)>& leaveOut) {
  vertexOfPoint.clear();
  vertexOfPoint.reserve(PointsInPolylines(polylines));
  Welder welder(mesh, tolerance, weld, PointsInPolylines(polylines));
  for (const auto& polyline : polylines) {
    const bool left = leaveOut(*polyline);
    for (const Vector3& p : polyline->m_vertices)
      vertexOfPoint.push_back(left ? kNoIndex : welder.Offer(p.x, p.y, p.z));
  }
}

}  // namespace varnelo
