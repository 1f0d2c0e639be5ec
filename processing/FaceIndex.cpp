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

// The faces of a TinFaces as they are; corners beyond the vertex list are left out by the
// build.
struct TinFacesSource {
  const TinFaces& tin;

  std::size_t VertexCount() const { return tin.m_vertices.size(); }
  Vector3 VertexAt(std::size_t v) const { return tin.m_vertices[v]; }
  std::size_t FaceCount() const { return tin.m_faces.size(); }
  bool Corners(std::size_t f, std::array<std::uint32_t, 3>& c) const {
    c = tin.m_faces[f];
    return true;
  }
};

// The faces of a finished mesh read in place, corners named by their place in the vertex
// list; false for a corner that is not where its number says (a mesh numbered otherwise).
struct MeshSource {
  const Mesh25D& mesh;

  std::size_t VertexCount() const { return mesh.m_vertices.size(); }
  Vector3 VertexAt(std::size_t v) const {
    const Vertex25D& p = *mesh.m_vertices[v];
    return {p.x, p.y, p.z};
  }
  std::size_t FaceCount() const { return mesh.m_faces.size(); }
  bool Corners(std::size_t f, std::array<std::uint32_t, 3>& c) const {
    // The face records lie scattered over the pool: those a few faces ahead are asked for
    // while this one is read.
    constexpr std::size_t kAhead = 16;
    if (f + kAhead < mesh.m_faces.size()) __builtin_prefetch(mesh.m_faces[f + kAhead]);
    const Face25D& face = *mesh.m_faces[f];
    for (std::size_t k = 0; k < 3; ++k) {
      const Vertex25D* v = face.m_v[k];
      if (!IsAtIndex(mesh.m_vertices, v)) return false;
      c[k] = static_cast<std::uint32_t>(v->m_index);
    }
    return true;
  }
};

}  // namespace

PlanarPoint CentreOf(const Mesh25D& mesh) {
  double minX = mesh.m_minX;
  double minY = mesh.m_minY;
  double maxX = mesh.m_maxX;
  double maxY = mesh.m_maxY;
  if (!(minX <= maxX && minY <= maxY)) {  // extents not kept: a mesh put together by hand
    for (const Vertex25D* v : mesh.m_vertices) {
      if (!std::isfinite(v->x) || !std::isfinite(v->y)) continue;
      minX = std::min(minX, v->x);
      minY = std::min(minY, v->y);
      maxX = std::max(maxX, v->x);
      maxY = std::max(maxY, v->y);
    }
  }
  if (!(minX <= maxX && minY <= maxY)) return {0.0, 0.0};
  return {std::round(0.5 * (minX + maxX)), std::round(0.5 * (minY + maxY))};
}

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

FaceIndex::FaceIndex(const TinFaces& tin, PlanarPoint origin, bool neighbours) : m_origin(origin) {
  Build(TinFacesSource{tin}, neighbours);
}

FaceIndex::FaceIndex(const Mesh25D& mesh, PlanarPoint origin, bool neighbours) : m_origin(origin) {
  if (!Build(MeshSource{mesh}, neighbours)) *this = FaceIndex(TinFacesOf(mesh), origin, neighbours);
}

template <typename Source>
bool FaceIndex::Build(const Source& source, bool neighbours) {
  const PlanarPoint origin = m_origin;
  // The extent of the finite vertices, relative to the origin.
  const std::size_t vertexCount = source.VertexCount();
  double minX = std::numeric_limits<double>::max();
  double minY = minX;
  double maxX = -minX;
  double maxY = -minX;
  for (std::size_t i = 0; i < vertexCount; ++i) {
    const Vector3 v = source.VertexAt(i);
    if (!IsFinite(v)) continue;
    minX = std::min(minX, v.x - origin.x);
    minY = std::min(minY, v.y - origin.y);
    maxX = std::max(maxX, v.x - origin.x);
    maxY = std::max(maxY, v.y - origin.y);
  }
  const std::size_t faceCount = source.FaceCount();
  if (faceCount == 0 || !(minX <= maxX)) return true;
  m_extent = {minX, minY, maxX, maxY};

  // Square buckets over the extent.
  const double width = std::max(maxX - minX, 1e-9);
  const double height = std::max(maxY - minY, 1e-9);
  const double buckets = std::min(static_cast<double>(faceCount) / kFacesPerBucket, kMaxBuckets);
  m_cellSize = std::max(std::sqrt(width * height / std::max(buckets, 1.0)),
                        std::max(width, height) / std::sqrt(kMaxBuckets));
  m_columns = std::max<std::int64_t>(1, static_cast<std::int64_t>(width / m_cellSize) + 1);
  m_rows = std::max<std::int64_t>(1, static_cast<std::int64_t>(height / m_cellSize) + 1);

  // Vertices and faces go in the order of the tile, then the bucket, that holds them (a
  // vertex) or their centroid (a face): counting sorts, each read of the input in its own
  // order and the writes scattered, which costs less than scattered reads.
  const std::int64_t tilesPerRow = (m_columns + kTile - 1) / kTile;
  const std::int64_t tileRows = (m_rows + kTile - 1) / kTile;
  const auto keys = static_cast<std::size_t>(tilesPerRow * tileRows * kTile * kTile);
  const auto keyAt = [&](double x, double y) {
    const std::int64_t column = Column(x);
    const std::int64_t row = Row(y);
    return static_cast<std::uint32_t>(((row / kTile) * tilesPerRow + column / kTile) * kTile * kTile +
                                      (row % kTile) * kTile + column % kTile);
  };
  constexpr std::uint32_t kLeftOut = 0xFFFFFFFFu;
  std::vector<std::uint32_t> keyOf(vertexCount);
  std::vector<std::uint32_t> start(keys + 1, 0);
  for (std::size_t v = 0; v < vertexCount; ++v) {
    const Vector3 p = source.VertexAt(v);
    keyOf[v] = IsFinite(p) ? keyAt(p.x - origin.x, p.y - origin.y) : kLeftOut;
    if (keyOf[v] != kLeftOut) ++start[keyOf[v] + 1];
  }
  for (std::size_t k = 0; k < keys; ++k) start[k + 1] += start[k];
  std::vector<std::uint32_t> newVertex(vertexCount, kNoFace);
  m_vertices.resize(start[keys]);
  for (std::size_t v = 0; v < vertexCount; ++v) {
    if (keyOf[v] == kLeftOut) continue;
    const std::uint32_t at = start[keyOf[v]]++;
    newVertex[v] = at;
    const Vector3 p = source.VertexAt(v);
    m_vertices[at] = {p.x - origin.x, p.y - origin.y, p.z};
  }

  // The faces kept: counter-clockwise, with area, finite; with their corners renamed.
  std::vector<std::array<std::uint32_t, 3>> renamed(faceCount);
  keyOf.assign(faceCount, kLeftOut);
  std::fill(start.begin(), start.end(), 0u);
  for (std::size_t f = 0; f < faceCount; ++f) {
    std::array<std::uint32_t, 3> c{};
    if (!source.Corners(f, c)) return false;
    if (c[0] >= vertexCount || c[1] >= vertexCount || c[2] >= vertexCount) continue;
    const std::array<std::uint32_t, 3> n{newVertex[c[0]], newVertex[c[1]], newVertex[c[2]]};
    if (n[0] == kNoFace || n[1] == kNoFace || n[2] == kNoFace) continue;
    const Vector3& a = m_vertices[n[0]];
    const Vector3& b = m_vertices[n[1]];
    const Vector3& d = m_vertices[n[2]];
    if (Orientation(a.x, a.y, b.x, b.y, d.x, d.y) <= 0) continue;
    renamed[f] = n;
    keyOf[f] = keyAt((a.x + b.x + d.x) / 3.0, (a.y + b.y + d.y) / 3.0);
    ++start[keyOf[f] + 1];
  }
  newVertex = {};
  for (std::size_t k = 0; k < keys; ++k) start[k + 1] += start[k];
  m_faces.resize(start[keys]);
  m_source.resize(start[keys]);
  for (std::size_t f = 0; f < faceCount; ++f) {
    if (keyOf[f] == kLeftOut) continue;
    const std::uint32_t at = start[keyOf[f]]++;
    m_faces[at] = renamed[f];
    m_source[at] = static_cast<std::uint32_t>(f);
  }
  renamed = {};
  keyOf = {};
  start = {};
  if (m_faces.empty()) {
    m_columns = 0;
    return true;
  }

  if (neighbours) LinkNeighbours();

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
      for (std::int64_t col = c0; col <= c1; ++col) use(Bucket(r, col));
    }
  };
  for (std::size_t f = 0; f < m_faces.size(); ++f) forEachBucket(f, [&](std::size_t b) { ++m_first[b + 1]; });
  for (std::size_t b = 0; b < cells; ++b) m_first[b + 1] += m_first[b];
  m_bucketFaces.resize(m_first[cells]);
  std::vector<std::uint32_t> next(m_first.begin(), m_first.end() - 1);
  for (std::size_t f = 0; f < m_faces.size(); ++f) {
    forEachBucket(f, [&](std::size_t b) { m_bucketFaces[next[b]++] = static_cast<std::uint32_t>(f); });
  }
  return true;
}

void FaceIndex::LinkNeighbours() {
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
  const std::uint32_t u = m_faces[face][At(k)];
  const std::uint32_t v = m_faces[face][At((k + 1) % 3)];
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
  const std::size_t bucket = Bucket(Row(y), Column(x));
  for (std::uint32_t k = m_first[bucket]; k < m_first[bucket + 1]; ++k) {
    if (Holds(m_bucketFaces[k], x, y)) return m_bucketFaces[k];
  }
  return kNoFace;
}

}  // namespace varnelo
