#include "processing/FaceIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/Orientation.h"

namespace varnelo {

namespace {

// Faces per bucket on average, and the most buckets a grid may have: a bucket search tests
// a handful of faces, and the grid stays small beside the faces themselves.
constexpr double kFacesPerBucket = 2.0;
constexpr double kMaxBuckets = 16.0 * 1024 * 1024;
// The faces are laid out by tiles of this many buckets a side.
constexpr std::int64_t kTile = 8;

bool IsFinite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

PlanarPoint CentreOf(const TinFaces& tin) {
  double minX = std::numeric_limits<double>::max();
  double minY = minX;
  double maxX = -minX;
  double maxY = -minX;
  for (const Vector3& v : tin.m_vertices) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) continue;
    minX = std::min(minX, v.x);
    minY = std::min(minY, v.y);
    maxX = std::max(maxX, v.x);
    maxY = std::max(maxY, v.y);
  }
  if (!(minX <= maxX)) return {0.0, 0.0};
  return {std::round(0.5 * (minX + maxX)), std::round(0.5 * (minY + maxY))};
}

FaceIndex::FaceIndex(const TinFaces& tin, PlanarPoint origin) : m_origin(origin) {
  // The faces kept: counter-clockwise, with area, finite.
  std::vector<std::uint32_t> kept;
  kept.reserve(tin.m_faces.size());
  const std::size_t vertexCount = tin.m_vertices.size();
  for (std::size_t f = 0; f < tin.m_faces.size(); ++f) {
    const auto& c = tin.m_faces[f];
    if (c[0] >= vertexCount || c[1] >= vertexCount || c[2] >= vertexCount) continue;
    const Vector3& a = tin.m_vertices[c[0]];
    const Vector3& b = tin.m_vertices[c[1]];
    const Vector3& d = tin.m_vertices[c[2]];
    if (!IsFinite(a) || !IsFinite(b) || !IsFinite(d)) continue;
    if (Orientation(a.x, a.y, b.x, b.y, d.x, d.y) <= 0) continue;
    kept.push_back(static_cast<std::uint32_t>(f));
  }
  if (kept.empty()) return;

  auto localX = [&](std::uint32_t v) { return tin.m_vertices[v].x - origin.x; };
  auto localY = [&](std::uint32_t v) { return tin.m_vertices[v].y - origin.y; };
  double minX = std::numeric_limits<double>::max();
  double minY = minX;
  double maxX = -minX;
  double maxY = -minX;
  for (const std::uint32_t f : kept) {
    for (const std::uint32_t v : tin.m_faces[f]) {
      minX = std::min(minX, localX(v));
      minY = std::min(minY, localY(v));
      maxX = std::max(maxX, localX(v));
      maxY = std::max(maxY, localY(v));
    }
  }
  m_extent = {minX, minY, maxX, maxY};

  // Square buckets over the extent.
  const double width = std::max(maxX - minX, 1e-9);
  const double height = std::max(maxY - minY, 1e-9);
  const double buckets = std::min(static_cast<double>(kept.size()) / kFacesPerBucket, kMaxBuckets);
  m_cellSize = std::max(std::sqrt(width * height / std::max(buckets, 1.0)),
                        std::max(width, height) / std::sqrt(kMaxBuckets));
  m_columns = std::max<std::int64_t>(1, static_cast<std::int64_t>(width / m_cellSize) + 1);
  m_rows = std::max<std::int64_t>(1, static_cast<std::int64_t>(height / m_cellSize) + 1);

  // The faces in order of the tile, then the bucket, of their centroids (a counting sort).
  const std::int64_t tilesPerRow = (m_columns + kTile - 1) / kTile;
  const std::int64_t tileRows = (m_rows + kTile - 1) / kTile;
  const auto keys = static_cast<std::size_t>(tilesPerRow * tileRows * kTile * kTile);
  std::vector<std::uint32_t> keyOf(kept.size());
  std::vector<std::uint32_t> start(keys + 1, 0);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const auto& c = tin.m_faces[kept[i]];
    const double cx = (localX(c[0]) + localX(c[1]) + localX(c[2])) / 3.0;
    const double cy = (localY(c[0]) + localY(c[1]) + localY(c[2])) / 3.0;
    const std::int64_t column = Column(cx);
    const std::int64_t row = Row(cy);
    const std::int64_t key = ((row / kTile) * tilesPerRow + column / kTile) * kTile * kTile +
                             (row % kTile) * kTile + column % kTile;
    keyOf[i] = static_cast<std::uint32_t>(key);
    ++start[static_cast<std::size_t>(key) + 1];
  }
  for (std::size_t k = 0; k < keys; ++k) start[k + 1] += start[k];
  m_source.resize(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) m_source[start[keyOf[i]]++] = kept[i];
  keyOf = {};
  start = {};

  // The vertices in the order the faces first use them.
  std::vector<std::uint32_t> newVertex(vertexCount, kNoFace);
  m_faces.resize(m_source.size());
  for (std::size_t f = 0; f < m_source.size(); ++f) {
    const auto& c = tin.m_faces[m_source[f]];
    for (std::size_t k = 0; k < 3; ++k) {
      std::uint32_t& v = newVertex[c[k]];
      if (v == kNoFace) {
        v = static_cast<std::uint32_t>(m_vertices.size());
        m_vertices.push_back({localX(c[k]), localY(c[k]), tin.m_vertices[c[k]].z});
      }
      m_faces[f][k] = v;
    }
  }
  newVertex = {};

  // Neighbours: the face across side (a, b) is the one whose side runs (b, a); it is among
  // the faces of a.
  const std::size_t vertices = m_vertices.size();
  std::vector<std::uint32_t> firstFace(vertices + 1, 0);
  for (const auto& c : m_faces) {
    for (const std::uint32_t v : c) ++firstFace[v + 1];
  }
  for (std::size_t v = 0; v < vertices; ++v) firstFace[v + 1] += firstFace[v];
  std::vector<std::uint32_t> facesOf(firstFace[vertices]);
  {
    std::vector<std::uint32_t> next(firstFace.begin(), firstFace.end() - 1);
    for (std::size_t f = 0; f < m_faces.size(); ++f) {
      for (const std::uint32_t v : m_faces[f]) facesOf[next[v]++] = static_cast<std::uint32_t>(f);
    }
  }
  m_neighbours.assign(m_faces.size(), {kNoFace, kNoFace, kNoFace});
  for (std::size_t f = 0; f < m_faces.size(); ++f) {
    for (std::size_t k = 0; k < 3; ++k) {
      if (m_neighbours[f][k] != kNoFace) continue;
      const std::uint32_t a = m_faces[f][k];
      const std::uint32_t b = m_faces[f][(k + 1) % 3];
      for (std::uint32_t i = firstFace[a]; i < firstFace[a + 1]; ++i) {
        const std::uint32_t g = facesOf[i];
        const auto& d = m_faces[g];
        // In g, a is followed by... b must come just before a.
        const std::size_t at = d[0] == a ? 0 : (d[1] == a ? 1 : 2);
        const std::size_t before = (at + 2) % 3;
        if (d[before] != b) continue;
        m_neighbours[f][k] = g;
        m_neighbours[g][before] = static_cast<std::uint32_t>(f);
        break;
      }
    }
  }
  firstFace = {};
  facesOf = {};

  // The buckets: count each bucket's faces, then place them behind the running sums.
  const auto cells = static_cast<std::size_t>(m_columns * m_rows);
  m_first.assign(cells + 1, 0);
  auto forEachBucket = [&](std::size_t f, auto&& use) {
    const Vector3& a = m_vertices[m_faces[f][0]];
    const Vector3& b = m_vertices[m_faces[f][1]];
    const Vector3& c = m_vertices[m_faces[f][2]];
    const std::int64_t c0 = Column(std::min({a.x, b.x, c.x}));
    const std::int64_t c1 = Column(std::max({a.x, b.x, c.x}));
    const std::int64_t r0 = Row(std::min({a.y, b.y, c.y}));
    const std::int64_t r1 = Row(std::max({a.y, b.y, c.y}));
    for (std::int64_t r = r0; r <= r1; ++r) {
      for (std::int64_t col = c0; col <= c1; ++col) use(static_cast<std::size_t>(r * m_columns + col));
    }
  };
  for (std::size_t f = 0; f < m_faces.size(); ++f) forEachBucket(f, [&](std::size_t b) { ++m_first[b + 1]; });
  for (std::size_t b = 0; b < cells; ++b) m_first[b + 1] += m_first[b];
  m_bucketFaces.resize(m_first[cells]);
  std::vector<std::uint32_t> next(m_first.begin(), m_first.end() - 1);
  for (std::size_t f = 0; f < m_faces.size(); ++f) {
    forEachBucket(f, [&](std::size_t b) { m_bucketFaces[next[b]++] = static_cast<std::uint32_t>(f); });
  }
}

std::int64_t FaceIndex::Column(double x) const {
  const double i = std::floor((x - m_extent.minX) / m_cellSize);
  if (!(i > 0.0)) return 0;
  return std::min(static_cast<std::int64_t>(std::min(i, 1e15)), m_columns - 1);
}

std::int64_t FaceIndex::Row(double y) const {
  const double j = std::floor((y - m_extent.minY) / m_cellSize);
  if (!(j > 0.0)) return 0;
  return std::min(static_cast<std::int64_t>(std::min(j, 1e15)), m_rows - 1);
}

SideLine FaceIndex::Side(std::uint32_t face, int k) const {
  const std::uint32_t u = m_faces[face][static_cast<std::size_t>(k)];
  const std::uint32_t v = m_faces[face][static_cast<std::size_t>((k + 1) % 3)];
  // From the lower-numbered end: the face on either side computes the same products.
  const bool forward = u < v;
  const Vector3& a = m_vertices[forward ? u : v];
  const Vector3& b = m_vertices[forward ? v : u];
  return {a.x, a.y, b.x - a.x, b.y - a.y, forward ? 1.0 : -1.0};
}

FacePlane FaceIndex::Plane(std::uint32_t face) const {
  const Vector3& a = Corner(face, 0);
  const Vector3& b = Corner(face, 1);
  const Vector3& c = Corner(face, 2);
  const double ux = b.x - a.x;
  const double uy = b.y - a.y;
  const double vx = c.x - a.x;
  const double vy = c.y - a.y;
  const double uz = b.z - a.z;
  const double vz = c.z - a.z;
  const double area = ux * vy - uy * vx;
  if (!(area > 0.0)) return {a.x, a.y, a.z, 0.0, 0.0};
  return {a.x, a.y, a.z, (uz * vy - vz * uy) / area, (ux * vz - vx * uz) / area};
}

bool FaceIndex::Holds(std::uint32_t face, double x, double y) const {
  const Vector3& a = Corner(face, 0);
  const Vector3& b = Corner(face, 1);
  const Vector3& c = Corner(face, 2);
  return Orientation(a.x, a.y, b.x, b.y, x, y) >= 0 && Orientation(b.x, b.y, c.x, c.y, x, y) >= 0 &&
         Orientation(c.x, c.y, a.x, a.y, x, y) >= 0;
}

std::uint32_t FaceIndex::Locate(double x, double y, std::uint32_t hint) const {
  if (hint < m_faces.size() && Holds(hint, x, y)) return hint;
  if (m_columns == 0 ||
      !(x >= m_extent.minX && x <= m_extent.maxX && y >= m_extent.minY && y <= m_extent.maxY))
    return kNoFace;
  const auto bucket = static_cast<std::size_t>(Row(y) * m_columns + Column(x));
  for (std::uint32_t k = m_first[bucket]; k < m_first[bucket + 1]; ++k) {
    if (Holds(m_bucketFaces[k], x, y)) return m_bucketFaces[k];
  }
  return kNoFace;
}

}  // namespace varnelo
