#include "processing/Breaklines.h"

#include <algorithm>
#include <cstddef>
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

  std::vector<std::vector<Cut>> cuts(count);
  for (const auto& [i, j] : pairs) {
    const Vertex25D& a = vertex(segments[i][0]);
    const Vertex25D& b = vertex(segments[i][1]);
    const Vertex25D& c = vertex(segments[j][0]);
    const Vertex25D& d = vertex(segments[j][1]);
    const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    const double denominator = rx * sy - ry * sx;
    const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / denominator;
    const double u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / denominator;
    // The height of the earlier segment: its polyline comes first in the file.
    Vertex25D* v = mesh.AddVertex(a.x + t * rx, a.y + t * ry, a.z + t * (b.z - a.z));
    mesh.m_minZ = std::min(mesh.m_minZ, v->z);
    mesh.m_maxZ = std::max(mesh.m_maxZ, v->z);
    const auto index = static_cast<std::int32_t>(mesh.m_vertices.size() - 1);
    cuts[i].push_back({t, index});
    cuts[j].push_back({u, index});
  }

  std::vector<BreaklineSegment> split;
  split.reserve(count + 2 * pairs.size());
  for (std::size_t i = 0; i < count; ++i) {
    std::vector<Cut>& on = cuts[i];
    std::stable_sort(on.begin(), on.end(), [](const Cut& p, const Cut& q) { return p.t < q.t; });
    std::int32_t from = segments[i][0];
    for (const Cut& cut : on) {
      split.push_back({from, cut.vertex});
      from = cut.vertex;
    }
    split.push_back({from, segments[i][1]});
  }
  segments = std::move(split);
  return static_cast<std::int32_t>(pairs.size());
}

}  // namespace varnelo
