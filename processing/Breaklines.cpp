#include "processing/Breaklines.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <set>
#include <unordered_map>
#include <utility>

#include "geometry/Orientation.h"

namespace varnelo {

namespace {

// A crossing on a segment: the vertex and where along the segment it lies (0 at the
// first end, 1 at the second).
struct Cut {
  double t;
  std::int32_t vertex;
};

constexpr std::int32_t kNoVertex = -1;

using Position = std::pair<double, double>;

struct PositionHash {
  std::size_t operator()(const Position& p) const {
    // +0 and -0 are one position.
    return std::hash<double>()(p.first + 0.0) * 31 + std::hash<double>()(p.second + 0.0);
  }
};

struct Box {
  double minX, minY, maxX, maxY;
};

Box BoxOf(const Vertex25D& a, const Vertex25D& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

TinConstraints BreaklinesOnLayers(const PolylineList& polylines, const std::vector<std::string>& layers,
                                  const std::vector<std::int32_t>& vertexOfPoint) {
  TinConstraints constraints;
  std::size_t first = 0;  // the polyline's first point in vertexOfPoint
  for (const auto& polyline : polylines) {
    const std::size_t count = polyline->m_vertices.size();
    const bool hard = std::find(layers.begin(), layers.end(), polyline->m_layer) != layers.end();
    for (std::size_t k = first; hard && k + 1 < first + count && k + 1 < vertexOfPoint.size(); ++k) {
      constraints.segments.push_back({vertexOfPoint[k], vertexOfPoint[k + 1]});
    }
    // A closed outline (a building, a pond) also joins its last vertex to its first; with two
    // vertices that side is the one already there.
    if (hard && polyline->m_closed && count > 2 && first + count <= vertexOfPoint.size()) {
      constraints.segments.push_back({vertexOfPoint[first + count - 1], vertexOfPoint[first]});
    }
    first += count;
  }
  return constraints;
}

std::vector<std::string> PolylineLayers(const PolylineList& polylines) {
  std::vector<std::string> layers;
  for (const auto& polyline : polylines) {
    if (std::find(layers.begin(), layers.end(), polyline->m_layer) == layers.end()) {
      layers.push_back(polyline->m_layer);
    }
  }
  return layers;
}

std::vector<std::string> LayersWithoutPolylines(const PolylineList& polylines,
                                                const std::vector<std::string>& layers) {
  const std::vector<std::string> present = PolylineLayers(polylines);
  std::vector<std::string> missing;
  for (const std::string& layer : layers) {
    if (std::find(present.begin(), present.end(), layer) == present.end()) missing.push_back(layer);
  }
  return missing;
}

namespace {

using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;

// The pairs of segments (earlier, later) whose boxes overlap and that `meet` accepts, in
// file order. A sweep from left to right: only segments whose boxes overlap in x are tried.
template <typename Meet>
Pairs PairsThat(const Mesh25D& mesh, const std::vector<BreaklineSegment>& segments, const Meet& meet) {
  const std::size_t count = segments.size();
  const auto vertex = [&](std::int32_t i) -> const Vertex25D& { return *mesh.m_vertices[At(i)]; };
  std::vector<Box> boxes(count);
  std::vector<std::size_t> byLeft(count);
  for (std::size_t i = 0; i < count; ++i) {
    boxes[i] = BoxOf(vertex(segments[i][0]), vertex(segments[i][1]));
    byLeft[i] = i;
  }
  std::sort(byLeft.begin(), byLeft.end(), [&](std::size_t i, std::size_t j) {
    return boxes[i].minX != boxes[j].minX ? boxes[i].minX < boxes[j].minX : i < j;
  });
  Pairs pairs;
  for (std::size_t k = 0; k < count; ++k) {
    const Box& p = boxes[byLeft[k]];
    for (std::size_t m = k + 1; m < count && boxes[byLeft[m]].minX <= p.maxX; ++m) {
      const Box& q = boxes[byLeft[m]];
      if (q.minY > p.maxY || q.maxY < p.minY) continue;
      const std::size_t i = std::min(byLeft[k], byLeft[m]), j = std::max(byLeft[k], byLeft[m]);
      const BreaklineSegment &s = segments[i], &t = segments[j];
      if (meet(vertex(s[0]), vertex(s[1]), vertex(t[0]), vertex(t[1]))) pairs.emplace_back(i, j);
    }
  }
  // In file order, so that vertices are appended the same way on every run.
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

// Each segment replaced by its pieces between the cuts, in order along it.
std::vector<BreaklineSegment> Pieces(const std::vector<BreaklineSegment>& segments,
                                     std::vector<std::vector<Cut>>& cuts) {
  std::vector<BreaklineSegment> split;
  split.reserve(segments.size() + 2 * cuts.size());
  for (std::size_t i = 0; i < segments.size(); ++i) {
    std::vector<Cut>& on = cuts[i];
    std::stable_sort(on.begin(), on.end(), [](const Cut& p, const Cut& q) { return p.t < q.t; });
    std::int32_t from = segments[i][0];
    for (const Cut& cut : on) {
      if (cut.vertex == from) continue;  // a second segment through the same point
      split.push_back({from, cut.vertex});
      from = cut.vertex;
    }
    split.push_back({from, segments[i][1]});
  }
  return split;
}

// Where v lies along a-b, for ordering: 0 at a, 1 at b, along the longer axis.
double Along(const Vertex25D& a, const Vertex25D& b, const Vertex25D& v) {
  return std::fabs(b.x - a.x) >= std::fabs(b.y - a.y) ? (v.x - a.x) / (b.x - a.x) : (v.y - a.y) / (b.y - a.y);
}

// Whether v lies on a-b strictly between its ends (a-b on v's line known).
bool StrictlyInside(const Vertex25D& a, const Vertex25D& b, const Vertex25D& v) {
  if (SamePosition(a, v) || SamePosition(b, v)) return false;
  return std::min(a.x, b.x) <= v.x && v.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= v.y &&
         v.y <= std::max(a.y, b.y);
}

// Segments that share a stretch of one line (a polyline drawn twice, a kerb along a ditch's
// end) are cut at each other's ends, and a stretch that two of them cover is kept once:
// a third segment that crosses it then meets one segment at one point, where the two would
// have given two crossings a rounding apart.
void SplitOverlaps(const Mesh25D& mesh, std::vector<BreaklineSegment>& segments) {
  const Pairs pairs = PairsThat(
      mesh, segments, [](const Vertex25D& a, const Vertex25D& b, const Vertex25D& c, const Vertex25D& d) {
        return !SamePosition(a, b) && !SamePosition(c, d) && Orientation(a, b, c) == 0 &&
               Orientation(a, b, d) == 0;
      });
  if (pairs.empty()) return;
  const auto vertex = [&](std::int32_t i) -> const Vertex25D& { return *mesh.m_vertices[At(i)]; };
  std::vector<std::vector<Cut>> cuts(segments.size());
  for (const auto& [i, j] : pairs) {
    for (const auto& [cut, by] : {std::pair{i, j}, std::pair{j, i}}) {
      const Vertex25D& a = vertex(segments[cut][0]);
      const Vertex25D& b = vertex(segments[cut][1]);
      for (const std::int32_t end : segments[by]) {
        if (StrictlyInside(a, b, vertex(end))) cuts[cut].push_back({Along(a, b, vertex(end)), end});
      }
    }
  }
  std::vector<BreaklineSegment> pieces = Pieces(segments, cuts);
  std::set<std::pair<std::int32_t, std::int32_t>> seen;
  segments.clear();
  for (const BreaklineSegment& piece : pieces) {
    if (seen.insert(std::minmax(piece[0], piece[1])).second) segments.push_back(piece);
  }
}

}  // namespace

std::int32_t SplitAtCrossings(Mesh25D& mesh, std::vector<BreaklineSegment>& segments) {
  SplitOverlaps(mesh, segments);
  const Pairs pairs = PairsThat(mesh, segments, CrossProperly);
  if (pairs.empty()) return 0;
  const auto vertex = [&](std::int32_t i) -> const Vertex25D& { return *mesh.m_vertices[At(i)]; };

  // Where each crossing lies, with the height along the earlier segment: its polyline comes
  // first in the file.
  struct Crossing {
    double x, y, z, t, u;
  };
  std::vector<Crossing> places;
  places.reserve(pairs.size());
  for (const auto& [i, j] : pairs) {
    const Vertex25D& a = vertex(segments[i][0]);
    const Vertex25D& b = vertex(segments[i][1]);
    const Vertex25D& c = vertex(segments[j][0]);
    const Vertex25D& d = vertex(segments[j][1]);
    const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    const double denominator = rx * sy - ry * sx;
    const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / denominator;
    const double u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / denominator;
    places.push_back({a.x + t * rx, a.y + t * ry, a.z + t * (b.z - a.z), t, u});
  }

  // One vertex for each place: segments through one point share it, and a crossing at a
  // vertex of the mesh (two lines through a surveyed point) is that vertex. Two vertices at
  // one position would leave the TIN a flat face there.
  std::unordered_map<Position, std::int32_t, PositionHash> vertexAt;
  for (const Crossing& p : places) vertexAt.emplace(Position{p.x, p.y}, kNoVertex);
  const auto existing = static_cast<std::int32_t>(mesh.m_vertices.size());
  for (std::int32_t k = 0; k < existing; ++k) {
    const auto found = vertexAt.find(Position{vertex(k).x, vertex(k).y});
    if (found != vertexAt.end() && found->second == kNoVertex) found->second = k;
  }
  std::int32_t added = 0;
  std::vector<std::vector<Cut>> cuts(segments.size());
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const Crossing& p = places[k];
    std::int32_t& index = vertexAt[Position{p.x, p.y}];
    if (index == kNoVertex) {
      Vertex25D* v = mesh.AddVertex(p.x, p.y, p.z);
      mesh.m_minZ = std::min(mesh.m_minZ, v->z);
      mesh.m_maxZ = std::max(mesh.m_maxZ, v->z);
      index = static_cast<std::int32_t>(mesh.m_vertices.size() - 1);
      ++added;
    }
    cuts[pairs[k].first].push_back({p.t, index});
    cuts[pairs[k].second].push_back({p.u, index});
  }

  segments = Pieces(segments, cuts);
  return added;
}

}  // namespace varnelo
