#include "render/TinDrawing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "render/HillShade.h"

namespace varnelo {
namespace {

// The distance along a Hilbert curve through a 65536 x 65536 lattice to the cell (x, y):
// cells close on the curve are close on the ground, and a stretch of it never jumps.
std::uint32_t HilbertKey(std::uint32_t x, std::uint32_t y) {
  constexpr std::uint32_t kSide = 65536;
  std::uint32_t key = 0;
  for (std::uint32_t s = kSide / 2; s > 0; s /= 2) {
    const std::uint32_t rx = (x & s) != 0 ? 1 : 0;
    const std::uint32_t ry = (y & s) != 0 ? 1 : 0;
    key += s * s * ((3 * rx) ^ ry);
    if (ry == 0) {
      if (rx == 1) {
        x = kSide - 1 - x;
        y = kSide - 1 - y;
      }
      std::swap(x, y);
    }
  }
  return key;
}

// Sorts by the upper 32 bits (the curve's key), keeping the order of equal keys: four
// passes of eight bits each, far quicker than comparisons for millions of faces.
void SortByUpperHalf(std::vector<std::uint64_t>& items) {
  std::vector<std::uint64_t> spare(items.size());
  for (int shift = 32; shift < 64; shift += 8) {
    std::array<std::size_t, 257> starts{};
    for (const std::uint64_t item : items) ++starts[((item >> shift) & 0xFFu) + 1];
    for (std::size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
    for (const std::uint64_t item : items) spare[starts[(item >> shift) & 0xFFu]++] = item;
    items.swap(spare);
  }
}

constexpr std::uint32_t kMissing = std::numeric_limits<std::uint32_t>::max();

// The position of every vertex record in the mesh's list. A built mesh numbers its vertices
// by that position, and then a corner's number is taken as it is (the records are read for
// their coordinates anyway); where the list's numbers say otherwise, every corner is looked
// up instead.
class VertexPositions {
 public:
  VertexPositions(const Mesh25D& mesh, bool numbered)
      : m_count(mesh.m_vertices.size()), m_numbered(numbered) {
    if (numbered) return;
    for (std::size_t i = 0; i < mesh.m_vertices.size(); ++i) {
      m_lookup.emplace(mesh.m_vertices[i], static_cast<std::uint32_t>(i));
    }
  }

  std::uint32_t Of(const Vertex25D* v) const {
    if (m_numbered) {
      return v->m_index >= 0 && static_cast<std::size_t>(v->m_index) < m_count
                 ? static_cast<std::uint32_t>(v->m_index)
                 : kMissing;
    }
    const auto found = m_lookup.find(v);
    return found != m_lookup.end() ? found->second : kMissing;
  }

 private:
  std::size_t m_count;
  bool m_numbered;
  std::unordered_map<const Vertex25D*, std::uint32_t> m_lookup;
};

// How far ahead the loops over scattered records ask for them: far enough to hide the
// memory's latency, near enough that they are still in the cache when reached.
constexpr std::size_t kAhead = 16;

}  // namespace

std::size_t TinDrawing::MemoryBytes() const {
  return m_vertices.capacity() * sizeof(Vector3) + m_faces.capacity() * sizeof(m_faces[0]) +
         m_shades.capacity() * sizeof(std::uint16_t) + m_tiles.capacity() * sizeof(Tile);
}

TinDrawing MakeTinDrawing(const Mesh25D& mesh) {
  TinDrawing drawing;
  drawing.m_meshRevision = mesh.Revision();
  const std::size_t vertexCount = mesh.m_vertices.size();
  if (mesh.m_faces.empty() || vertexCount >= kMissing) return drawing;

  // The vertices read once, in the mesh's order, and their plan extents.
  std::vector<Vector3> source(vertexCount);
  bool numbered = true;
  double minX = std::numeric_limits<double>::max();
  double minY = std::numeric_limits<double>::max();
  double maxX = -std::numeric_limits<double>::max();
  double maxY = -std::numeric_limits<double>::max();
  for (std::size_t i = 0; i < vertexCount; ++i) {
    if (i + kAhead < vertexCount) __builtin_prefetch(mesh.m_vertices[i + kAhead]);
    const Vertex25D& v = *mesh.m_vertices[i];
    source[i] = Vector3{v.x, v.y, v.z};
    numbered = numbered && v.m_index == static_cast<std::int32_t>(i);
    minX = std::min(minX, v.x);
    minY = std::min(minY, v.y);
    maxX = std::max(maxX, v.x);
    maxY = std::max(maxY, v.y);
  }
  if (!(minX <= maxX) || !(minY <= maxY)) return drawing;
  drawing.m_originX = std::round(minX + 0.5 * (maxX - minX));
  drawing.m_originY = std::round(minY + 0.5 * (maxY - minY));

  // Each face's corners by position, and its key along the curve through a 65536 x 65536
  // lattice over the extents.
  const VertexPositions positions(mesh, numbered);
  const std::vector<Face25D*>& faces = mesh.m_faces;
  const std::size_t faceCount = faces.size();
  std::vector<std::array<std::uint32_t, 3>> corners;
  corners.reserve(faceCount);
  std::vector<std::uint64_t> order;
  order.reserve(faceCount);
  const double span = std::max(maxX - minX, maxY - minY);
  const double cellsPerMetre = span > 0.0 ? 65535.0 / span : 0.0;
  for (std::size_t k = 0; k < faceCount; ++k) {
    if (k + 2 * kAhead < faceCount) __builtin_prefetch(faces[k + 2 * kAhead]);
    if (k + kAhead < faceCount) {
      for (const Vertex25D* corner : faces[k + kAhead]->m_v) __builtin_prefetch(corner);
    }
    const Face25D& face = *faces[k];
    std::array<std::uint32_t, 3> c{};
    bool known = true;
    double cx = 0.0;
    double cy = 0.0;
    for (std::size_t i = 0; i < 3; ++i) {
      c[i] = positions.Of(face.m_v[i]);
      known = known && c[i] != kMissing;
      cx += face.m_v[i]->x;
      cy += face.m_v[i]->y;
    }
    if (!known) continue;  // a corner outside the mesh's list: not one of its faces to draw
    cx /= 3.0;
    cy /= 3.0;
    const auto cell = [cellsPerMetre](double along) {
      return static_cast<std::uint32_t>(std::clamp(along * cellsPerMetre, 0.0, 65535.0));
    };
    const std::uint64_t key = HilbertKey(cell(cx - minX), cell(cy - minY));
    order.push_back(key << 32 | corners.size());
    corners.push_back(c);
  }
  SortByUpperHalf(order);

  // The faces in the curve's order, each vertex numbered where a face first uses it.
  std::vector<std::uint32_t> renumbered(vertexCount, kMissing);
  drawing.m_vertices.reserve(vertexCount);
  drawing.m_faces.reserve(order.size());
  drawing.m_shades.reserve(order.size());
  drawing.m_tiles.reserve(order.size() / TinDrawing::kTileFaces + 1);
  const std::size_t kept = order.size();
  for (std::size_t k = 0; k < kept; ++k) {
    if (k + 2 * kAhead < kept) __builtin_prefetch(&corners[order[k + 2 * kAhead] & 0xFFFFFFFFu]);
    if (k + kAhead < kept) {
      for (const std::uint32_t ahead : corners[order[k + kAhead] & 0xFFFFFFFFu]) {
        __builtin_prefetch(&renumbered[ahead]);
        __builtin_prefetch(&source[ahead]);
      }
    }
    const std::array<std::uint32_t, 3>& c = corners[order[k] & 0xFFFFFFFFu];
    std::array<std::uint32_t, 3> face{};
    for (std::size_t i = 0; i < 3; ++i) {
      std::uint32_t& number = renumbered[c[i]];
      if (number == kMissing) {
        number = static_cast<std::uint32_t>(drawing.m_vertices.size());
        const Vector3& v = source[c[i]];
        drawing.m_vertices.push_back(Vector3{v.x - drawing.m_originX, v.y - drawing.m_originY, v.z});
      }
      face[i] = number;
    }
    const Vector3& a = drawing.m_vertices[face[0]];
    const Vector3& b = drawing.m_vertices[face[1]];
    const Vector3& c2 = drawing.m_vertices[face[2]];
    drawing.m_shades.push_back(
        static_cast<std::uint16_t>(ShadeLevel(ShadeOfLambert(LambertFactor(a, b, c2)))));
    if (drawing.m_faces.size() % TinDrawing::kTileFaces == 0) {
      drawing.m_tiles.push_back({a.x, a.y, a.x, a.y, 0});
    }
    TinDrawing::Tile& tile = drawing.m_tiles.back();
    for (const Vector3* v : {&a, &b, &c2}) {
      tile.m_minX = std::min(tile.m_minX, v->x);
      tile.m_minY = std::min(tile.m_minY, v->y);
      tile.m_maxX = std::max(tile.m_maxX, v->x);
      tile.m_maxY = std::max(tile.m_maxY, v->y);
    }
    drawing.m_faces.push_back(face);
    tile.m_end = static_cast<std::uint32_t>(drawing.m_faces.size());
  }
  drawing.m_vertices.shrink_to_fit();
  return drawing;
}

}  // namespace varnelo
