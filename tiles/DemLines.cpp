/*
 * Turns the input polylines into segments between welded points, keeps them beside the plan and
 * hands them out by region. MakeDemLines looks the polyline vertices up in the welded bins, so it
 * needs those files written and the plan's bins, bin size and tolerance already set. Its result
 * lives in two lists, plan.lineVertices and plan.lineSegments; a segment names its ends by
 * position in the first, so the two must be replaced, saved and loaded together. SaveDemLines
 * writes both to one binary file, and LoadDemLines checks every index on the way back, which lets
 * SegmentsMeeting use them unchecked.
 */
#include "tiles/DemLines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>

#include "geometry/Mesh25D.h"
#include "geometry/Orientation.h"
#include "processing/Breaklines.h"
#include "tiles/TilePoint.h"

namespace varnelo {

namespace {

// The largest value, so any real order compares smaller and the first match replaces it without a
// special case.
constexpr std::uint64_t kNoOrder = std::numeric_limits<std::uint64_t>::max();

// For each vertex, the welded point it became or was welded into, as the weld of a whole
// build answers: the earliest kept point within the tolerance (open square). Order kNoOrder
// where there is none (a coordinate that is not finite).
bool WeldedPointsOf(const std::string& dir, const DemPlan& plan, const std::vector<Vector3>& vertices,
                    std::vector<TilePoint>& welded) {
  // A tolerance that is zero, negative or not finite turns the weld off, and a vertex then matches
  // only a point at exactly its x and y. Heights are not compared in either case: the vertex takes
  // over the height of the point it matches.
  const double tolerance = plan.settings.weldTolerance;
  const bool weld = tolerance > 0.0 && std::isfinite(tolerance);
  // Wider than the tolerance, so that no rounding of the bounds leaves a bin out.
  const double reach = weld ? 2.0 * tolerance : 0.0;
  // With no weld any positive width would do, since equal coordinates fall into the same cell.
  const double cell = weld ? 2.0 * tolerance : 1.0;
  const double size = plan.binSize;
  welded.assign(vertices.size(), TilePoint{0.0, 0.0, 0.0, kNoOrder});
  std::map<BinKey, std::vector<std::size_t>> byBin;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const Vector3& v = vertices[i];
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) continue;
    // A vertex near a bin's edge is looked up in each bin its reach touches, because the point it
    // was welded into may lie across that edge. With bins 512 wide and a tolerance of 0.001, a
    // vertex at x = 512.001 reaches from 511.999 to 512.003 and is listed under columns 0 and 1.
    for (std::int64_t ix = BinIndex(v.x - reach, size); ix <= BinIndex(v.x + reach, size); ++ix) {
      for (std::int64_t iy = BinIndex(v.y - reach, size); iy <= BinIndex(v.y + reach, size); ++iy) {
        byBin[{ix, iy}].push_back(i);
      }
    }
  }
  // A bin that is not in the plan holds no welded points, so it is passed over before the read,
  // whose failure would end the whole search.
  const std::set<BinKey> present(plan.bins.begin(), plan.bins.end());
  // Different cells may share a key. That costs only extra comparisons, as a match is decided on
  // the coordinates, and testing the same pair twice changes nothing.
  const auto key = [](std::int64_t x, std::int64_t y) {
    return static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(y);
  };
  std::vector<TilePoint> points;
  for (const auto& [bin, asking] : byBin) {
    if (!present.contains(bin)) continue;
    points.clear();
    if (!ReadTilePoints(WeldedBinPath(dir, bin), points)) return false;
    // The vertices by cells twice the tolerance wide: a match lies in a neighbouring cell.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells;
    for (const std::size_t i : asking) {
      cells[key(BinIndex(vertices[i].x, cell), BinIndex(vertices[i].y, cell))].push_back(i);
    }
    for (const TilePoint& p : points) {
      const std::int64_t cx = BinIndex(p.x, cell), cy = BinIndex(p.y, cell);
      for (std::int64_t dx = -1; dx <= 1; ++dx) {
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
          const auto found = cells.find(key(cx + dx, cy + dy));
          if (found == cells.end()) continue;
          for (const std::size_t i : found->second) {
            const Vector3& v = vertices[i];
            const bool matches = weld ? std::fabs(p.x - v.x) < tolerance && std::fabs(p.y - v.y) < tolerance
                                      : p.x == v.x && p.y == v.y;
            // Keeping the smallest order makes the answer independent of the sequence in which
            // bins and points are read. If points of order 40 and 12 both match, 12 wins whichever
            // comes first.
            if (matches && p.order < welded[i].order) welded[i] = p;
          }
        }
      }
    }
  }
  return true;
}

}  // namespace

// Both lists are emptied first, so a plan without polyline vertices ends with no lines and counts
// as success. A failed read also leaves them empty.
bool MakeDemLines(const std::string& dir, const PolylineList& breaklines, DemPlan& plan) {
  plan.lineVertices.clear();
  plan.lineSegments.clear();
  std::vector<Vector3> vertices;
  // The vertices of all polylines run on in one list, in input order; welded and vertexOfPoint
  // below keep the same positions.
  for (const auto& line : breaklines)
    vertices.insert(vertices.end(), line->m_vertices.begin(), line->m_vertices.end());
  if (vertices.empty()) return true;
  std::vector<TilePoint> welded;
  if (!WeldedPointsOf(dir, plan, vertices, welded)) return false;

  // Each welded point once, named by its place in the input order.
  Mesh25D mesh;
  // Vertices welded into the same point share one mesh vertex, which is what joins polylines that
  // meet there. Orders 7, 7, 12 give the vertices 0, 0, 1.
  std::unordered_map<std::uint64_t, std::int32_t> vertexOfOrder;
  std::vector<std::int32_t> vertexOfPoint;
  vertexOfPoint.reserve(welded.size());
  for (const TilePoint& p : welded) {
    if (p.order == kNoOrder) {
      // The placeholder keeps later entries at their positions; segments that touch a -1 are
      // dropped below, before anything indexes the mesh with it.
      vertexOfPoint.push_back(-1);
      continue;
    }
    const auto [at, added] =
        vertexOfOrder.emplace(p.order, static_cast<std::int32_t>(mesh.m_vertices.size()));
    if (added) mesh.AddVertex(p.x, p.y, p.z);
    vertexOfPoint.push_back(at->second);
  }
  const TinConstraints constraints =
      BreaklinesOnLayers(breaklines, PolylineLayers(breaklines), vertexOfPoint);
  std::vector<BreaklineSegment> segments;
  for (const BreaklineSegment& s : constraints.segments) {
    if (s[0] >= 0 && s[1] >= 0) segments.push_back(s);
  }
  // This may add vertices to the mesh, so plan.lineVertices is filled only afterwards; copied
  // earlier, it would lack the crossings that the split segments refer to.
  SplitAtCrossings(mesh, segments);
  for (const BreaklineSegment& s : segments) {
    const Vertex25D& a = *mesh.m_vertices[static_cast<std::size_t>(s[0])];
    const Vertex25D& b = *mesh.m_vertices[static_cast<std::size_t>(s[1])];
    if (!SamePosition(a, b)) plan.lineSegments.push_back(s);  // welded into one vertex
  }
  plan.lineVertices.reserve(mesh.m_vertices.size());
  for (const Vertex25D* v : mesh.m_vertices) plan.lineVertices.push_back({v->x, v->y, v->z});
  return true;
}

std::vector<std::size_t> SegmentsMeeting(const DemPlan& plan, const PointBox& region) {
  std::vector<std::size_t> meeting;
  // Segments are visited by rising index, so the positions returned are sorted and free of
  // duplicates.
  for (std::size_t i = 0; i < plan.lineSegments.size(); ++i) {
    const Vector3& a = plan.lineVertices[static_cast<std::size_t>(plan.lineSegments[i][0])];
    const Vector3& b = plan.lineVertices[static_cast<std::size_t>(plan.lineSegments[i][1])];
    // The segment's box: a segment that only passes by is taken too, which does no harm.
    if (std::max(a.x, b.x) < region.minX || std::min(a.x, b.x) > region.maxX ||
        std::max(a.y, b.y) < region.minY || std::min(a.y, b.y) > region.maxY) {
      continue;
    }
    meeting.push_back(i);
  }
  return meeting;
}

namespace {

constexpr char kLinesMagic[8] = {'V', 'D', 'E', 'M', 'L', 'N', '0', '1'};

std::string LinesPath(const std::string& dir) {
  return dir + "/lines.bin";
}

}  // namespace

bool SaveDemLines(const std::string& dir, const DemPlan& plan) {
  const std::string path = LinesPath(dir);
  // A file left from an earlier save must go, or LoadDemLines would take its lines for this
  // plan's.
  if (plan.lineSegments.empty()) {
    std::remove(path.c_str());
    return true;
  }
  // Written under another name and renamed when complete, so a reader does not meet a half-written
  // file under the final name.
  const std::string temporary = path + ".part";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    // The counts come before the data so that the loader can size its vectors. Vertices and
    // segments are written as they lie in memory, so changing either type's layout changes the
    // format and calls for a new magic.
    const std::uint64_t counts[2] = {plan.lineVertices.size(), plan.lineSegments.size()};
    file.write(kLinesMagic, sizeof kLinesMagic);
    file.write(reinterpret_cast<const char*>(counts), sizeof counts);
    file.write(reinterpret_cast<const char*>(plan.lineVertices.data()),
               static_cast<std::streamsize>(plan.lineVertices.size() * sizeof(Vector3)));
    file.write(reinterpret_cast<const char*>(plan.lineSegments.data()),
               static_cast<std::streamsize>(plan.lineSegments.size() * sizeof(BreaklineSegment)));
    if (!file.flush()) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

std::string LoadDemLines(const std::string& dir, DemPlan& plan) {
  plan.lineVertices.clear();
  plan.lineSegments.clear();
  std::ifstream file(LinesPath(dir), std::ios::binary);
  if (!file) return {};
  const std::string damaged = "the breaklines of the plan in " + dir + " cannot be read";
  char magic[sizeof kLinesMagic] = {};
  std::uint64_t counts[2] = {};
  file.read(magic, sizeof magic);
  file.read(reinterpret_cast<char*>(counts), sizeof counts);
  // The header is checked before the counts are used as sizes, so a foreign or truncated file is
  // refused before anything is allocated from it.
  if (!file || !std::equal(magic, magic + sizeof magic, kLinesMagic) ||
      counts[0] > (std::uint64_t{1} << 31) || counts[1] > (std::uint64_t{1} << 40)) {
    return damaged;
  }
  plan.lineVertices.resize(counts[0]);
  plan.lineSegments.resize(counts[1]);
  file.read(reinterpret_cast<char*>(plan.lineVertices.data()),
            static_cast<std::streamsize>(plan.lineVertices.size() * sizeof(Vector3)));
  file.read(reinterpret_cast<char*>(plan.lineSegments.data()),
            static_cast<std::streamsize>(plan.lineSegments.size() * sizeof(BreaklineSegment)));
  if (!file) return damaged;
  // Each end must name a vertex that was read: with 5 vertices, 0 to 4 pass and 5 is refused.
  // Later lookups rely on this.
  for (const BreaklineSegment& s : plan.lineSegments) {
    if (s[0] < 0 || s[1] < 0 || static_cast<std::uint64_t>(s[0]) >= counts[0] ||
        static_cast<std::uint64_t>(s[1]) >= counts[0]) {
      return damaged;
    }
  }
  return {};
}

}  // namespace varnelo
