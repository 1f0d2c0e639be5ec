#include "processing/Breaklines.h"

#include <algorithm>
#include <cstddef>
#include <functional>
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

// Whether a-b and c-d cross at a point inside both, decided exactly.
bool CrossProperly(const Vertex25D& a, const Vertex25D& b, const Vertex25D& c, const Vertex25D& d) {
  return Orientation(a, b, c) * Orientation(a, b, d) < 0 && Orientation(c, d, a) * Orientation(c, d, b) < 0;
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

std::int32_t SplitAtCrossings(Mesh25D& mesh, std::vector<BreaklineSegment>& segments) {
  const std::size_t count = segments.size();
  const auto vertex = [&](std::int32_t i) -> const Vertex25D& {
    return *mesh.m_vertices[static_cast<std::size_t>(i)];
  };
  std::vector<Box> boxes(count);
  std::vector<std::size_t> byLeft(count);
  for (std::size_t i = 0; i < count; ++i) {
    boxes[i] = BoxOf(vertex(segments[i][0]), vertex(segments[i][1]));
    byLeft[i] = i;
  }
  // A sweep from left to right: only segments whose boxes overlap in x are tried.
  std::sort(byLeft.begin(), byLeft.end(), [&](std::size_t i, std::size_t j) {
    return boxes[i].minX != boxes[j].minX ? boxes[i].minX < boxes[j].minX : i < j;
  });
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  for (std::size_t k = 0; k < count; ++k) {
    const Box& p = boxes[byLeft[k]];
    for (std::size_t m = k + 1; m < count && boxes[byLeft[m]].minX <= p.maxX; ++m) {
      const Box& q = boxes[byLeft[m]];
      if (q.minY > p.maxY || q.maxY < p.minY) continue;
      const std::size_t i = std::min(byLeft[k], byLeft[m]), j = std::max(byLeft[k], byLeft[m]);
      if (CrossProperly(vertex(segments[i][0]), vertex(segments[i][1]), vertex(segments[j][0]),
                        vertex(segments[j][1]))) {
        pairs.emplace_back(i, j);
      }
    }
  }
  if (pairs.empty()) return 0;
  // In file order, so that the vertices are appended the same way on every run.
  std::sort(pairs.begin(), pairs.end());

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
  std::vector<std::vector<Cut>> cuts(count);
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

  std::vector<BreaklineSegment> split;
  split.reserve(count + 2 * pairs.size());
  for (std::size_t i = 0; i < count; ++i) {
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
  segments = std::move(split);
  return added;
}

}  // namespace varnelo
