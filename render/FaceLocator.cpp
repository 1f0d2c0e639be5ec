#include "render/FaceLocator.h"

#include <algorithm>
#include <cmath>

namespace varnelo {

namespace {

// More buckets than this per side would cost more memory than the searches gain (and the
// bucket ranges are kept in 16 bits).
constexpr double kMaxBucketsPerSide = 4096.0;
// Faces per bucket on average: fewer buckets than faces keep most faces in one or two.
constexpr double kFacesPerBucket = 2.0;
constexpr std::uint16_t kNoBucket = 0xFFFF;

struct Box {
  double minX;
  double minY;
  double maxX;
  double maxY;
};

Box BoxOf(const Face25D& face) {
  const Vertex25D& a = *face.m_v[0];
  const Vertex25D& b = *face.m_v[1];
  const Vertex25D& c = *face.m_v[2];
  return {std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
          std::max({a.y, b.y, c.y})};
}

bool IsFinite(const Box& box) {
  return std::isfinite(box.minX) && std::isfinite(box.minY) && std::isfinite(box.maxX) &&
         std::isfinite(box.maxY);
}

bool Holds(const Face25D& face, double x, double y) {
  return face.ClassifyPoint(x, y) != PointClass::Outside;
}

// Calls visit(position, box) for every face in list order. The face records and their
// corners lie scattered over the pools: while one batch is read, the records of the batch
// after next and the corners of the next are already on their way (as DrawTin reads them).
template <typename Visit>
void ForEachFaceBox(const std::vector<Face25D*>& faces, Visit&& visit) {
  constexpr std::size_t kBatch = 32;
  const std::size_t total = faces.size();
  for (std::size_t k = 0; k < std::min(2 * kBatch, total); ++k) __builtin_prefetch(faces[k]);
  for (std::size_t first = 0; first < total; first += kBatch) {
    for (std::size_t k = first + 2 * kBatch; k < std::min(first + 3 * kBatch, total); ++k) {
      __builtin_prefetch(faces[k]);
    }
    for (std::size_t k = first + kBatch; k < std::min(first + 2 * kBatch, total); ++k) {
      for (const Vertex25D* corner : faces[k]->m_v) __builtin_prefetch(corner);
    }
    for (std::size_t k = first; k < std::min(first + kBatch, total); ++k) visit(k, BoxOf(*faces[k]));
  }
}

}  // namespace

FaceLocator::FaceLocator(const Mesh25D& mesh)
    : m_mesh(&mesh), m_meshRevision(mesh.Revision()), m_meshFaces(mesh.m_faces) {
  if (mesh.m_faces.empty()) return;
  // The extent of the vertices holds every face; it is read in list order, which is cheaper
  // than going through the faces once more.
  Box extent{0.0, 0.0, -1.0, -1.0};
  bool any = false;
  for (const Vertex25D* v : mesh.m_vertices) {
    if (!std::isfinite(v->x) || !std::isfinite(v->y)) continue;
    if (!any) {
      extent = {v->x, v->y, v->x, v->y};
      any = true;
    }
    extent = {std::min(extent.minX, v->x), std::min(extent.minY, v->y), std::max(extent.maxX, v->x),
              std::max(extent.maxY, v->y)};
  }
  if (!any) return;

  // Square buckets over the extent, a few faces to each.
  const double width = std::max(extent.maxX - extent.minX, 1e-9);
  const double height = std::max(extent.maxY - extent.minY, 1e-9);
  const double faces = static_cast<double>(mesh.m_faces.size());
  double perCell = std::sqrt(faces / kFacesPerBucket / (width * height));
  perCell = std::min({perCell, (kMaxBucketsPerSide - 1.0) / width, (kMaxBucketsPerSide - 1.0) / height});
  m_minX = extent.minX;
  m_minY = extent.minY;
  m_perCell = perCell;
  m_columns = std::max<std::int64_t>(1, static_cast<std::int64_t>(width * perCell) + 1);
  m_rows = std::max<std::int64_t>(1, static_cast<std::int64_t>(height * perCell) + 1);

  // Two passes: count each bucket's faces, then place them behind the running sums.
  const auto cells = static_cast<std::size_t>(m_columns * m_rows);
  m_first.assign(cells + 1, 0);
  std::vector<BucketRange> ranges(mesh.m_faces.size());
  ForEachFaceBox(mesh.m_faces, [&](std::size_t k, const Box& box) {
    if (!IsFinite(box)) {
      ranges[k] = {kNoBucket, 0, 0, 0};
      return;
    }
    const BucketRange range{Column(box.minX), Column(box.maxX), Row(box.minY), Row(box.maxY)};
    ranges[k] = range;
    for (std::size_t j = range.m_row0; j <= range.m_row1; ++j) {
      for (std::size_t i = range.m_column0; i <= range.m_column1; ++i) {
        ++m_first[j * static_cast<std::size_t>(m_columns) + i + 1];
      }
    }
  });
  for (std::size_t b = 0; b < cells; ++b) m_first[b + 1] += m_first[b];
  m_faces.resize(m_first[cells]);
  std::vector<std::uint32_t> next(m_first.begin(), m_first.end() - 1);
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    const BucketRange& range = ranges[k];
    if (range.m_column0 == kNoBucket) continue;
    for (std::size_t j = range.m_row0; j <= range.m_row1; ++j) {
      for (std::size_t i = range.m_column0; i <= range.m_column1; ++i) {
        m_faces[next[j * static_cast<std::size_t>(m_columns) + i]++] = static_cast<std::uint32_t>(k);
      }
    }
  }
}

std::uint16_t FaceLocator::Column(double x) const {
  return static_cast<std::uint16_t>(
      std::clamp<std::int64_t>(static_cast<std::int64_t>((x - m_minX) * m_perCell), 0, m_columns - 1));
}

std::uint16_t FaceLocator::Row(double y) const {
  return static_cast<std::uint16_t>(
      std::clamp<std::int64_t>(static_cast<std::int64_t>((y - m_minY) * m_perCell), 0, m_rows - 1));
}

const Face25D* FaceLocator::Locate(double x, double y) {
  if (m_last != nullptr && Holds(*m_last, x, y)) return m_last;
  if (m_first.empty()) return nullptr;
  const double i = std::floor((x - m_minX) * m_perCell);
  const double j = std::floor((y - m_minY) * m_perCell);
  // Written so that NaN fails too. A point just past the last bucket's edge (rounding) is
  // still looked for in it.
  if (!(i >= -1.0 && j >= -1.0 && i <= static_cast<double>(m_columns) && j <= static_cast<double>(m_rows))) {
    return nullptr;
  }
  const std::size_t bucket =
      static_cast<std::size_t>(Row(y)) * static_cast<std::size_t>(m_columns) + Column(x);
  for (std::uint32_t k = m_first[bucket]; k < m_first[bucket + 1]; ++k) {
    const Face25D* face = m_meshFaces[m_faces[k]];
    if (Holds(*face, x, y)) {
      m_last = face;
      return face;
    }
  }
  return nullptr;
}

}  // namespace varnelo
