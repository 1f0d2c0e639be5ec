#include "render/FaceLocator.h"

#include <algorithm>
#include <cmath>

namespace varnelo {

namespace {

// More buckets than this per side would cost more memory than the searches gain.
constexpr double kMaxBucketsPerSide = 4096.0;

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

}  // namespace

FaceLocator::FaceLocator(const Mesh25D& mesh) {
  Box extent{0.0, 0.0, -1.0, -1.0};
  bool any = false;
  for (const Face25D* face : mesh.m_faces) {
    const Box box = BoxOf(*face);
    if (!IsFinite(box)) continue;
    if (!any) {
      extent = box;
      any = true;
    }
    extent = {std::min(extent.minX, box.minX), std::min(extent.minY, box.minY),
              std::max(extent.maxX, box.maxX), std::max(extent.maxY, box.maxY)};
  }
  if (!any) return;

  // About one bucket per face over the extent, square buckets.
  const double width = std::max(extent.maxX - extent.minX, 1e-9);
  const double height = std::max(extent.maxY - extent.minY, 1e-9);
  const double faces = static_cast<double>(mesh.m_faces.size());
  double perCell = std::sqrt(faces / (width * height));
  perCell = std::min({perCell, kMaxBucketsPerSide / width, kMaxBucketsPerSide / height});
  m_minX = extent.minX;
  m_minY = extent.minY;
  m_perCell = perCell;
  m_columns = std::max<std::int64_t>(1, static_cast<std::int64_t>(width * perCell) + 1);
  m_rows = std::max<std::int64_t>(1, static_cast<std::int64_t>(height * perCell) + 1);

  // Two passes: count each bucket's faces, then place them behind the running sums.
  const auto cells = static_cast<std::size_t>(m_columns * m_rows);
  m_first.assign(cells + 1, 0);
  const auto forEachBucket = [this](const Box& box, auto&& visit) {
    const auto column = [this](double x) {
      return std::clamp<std::int64_t>(static_cast<std::int64_t>((x - m_minX) * m_perCell), 0, m_columns - 1);
    };
    const auto row = [this](double y) {
      return std::clamp<std::int64_t>(static_cast<std::int64_t>((y - m_minY) * m_perCell), 0, m_rows - 1);
    };
    for (std::int64_t j = row(box.minY); j <= row(box.maxY); ++j) {
      for (std::int64_t i = column(box.minX); i <= column(box.maxX); ++i) {
        visit(static_cast<std::size_t>(j * m_columns + i));
      }
    }
  };
  for (const Face25D* face : mesh.m_faces) {
    const Box box = BoxOf(*face);
    if (IsFinite(box)) forEachBucket(box, [this](std::size_t b) { ++m_first[b + 1]; });
  }
  for (std::size_t b = 0; b < cells; ++b) m_first[b + 1] += m_first[b];
  m_faces.resize(m_first[cells]);
  std::vector<std::uint32_t> next(m_first.begin(), m_first.end() - 1);
  for (const Face25D* face : mesh.m_faces) {
    const Box box = BoxOf(*face);
    if (IsFinite(box)) forEachBucket(box, [&](std::size_t b) { m_faces[next[b]++] = face; });
  }
}

bool FaceLocator::Bucket(double x, double y, std::size_t& bucket) const {
  if (m_first.empty()) return false;
  const double i = std::floor((x - m_minX) * m_perCell);
  const double j = std::floor((y - m_minY) * m_perCell);
  // Written so that NaN fails too. A point just past the last bucket's edge (rounding) is
  // still looked for in it.
  if (!(i >= -1.0 && j >= -1.0 && i <= static_cast<double>(m_columns) && j <= static_cast<double>(m_rows))) {
    return false;
  }
  const auto column = std::clamp<std::int64_t>(static_cast<std::int64_t>(i), 0, m_columns - 1);
  const auto row = std::clamp<std::int64_t>(static_cast<std::int64_t>(j), 0, m_rows - 1);
  bucket = static_cast<std::size_t>(row * m_columns + column);
  return true;
}

const Face25D* FaceLocator::Locate(double x, double y) {
  if (m_last != nullptr && Holds(*m_last, x, y)) return m_last;
  std::size_t bucket = 0;
  if (!Bucket(x, y, bucket)) return nullptr;
  for (std::uint32_t k = m_first[bucket]; k < m_first[bucket + 1]; ++k) {
    if (Holds(*m_faces[k], x, y)) {
      m_last = m_faces[k];
      return m_last;
    }
  }
  return nullptr;
}

double PlaneHeightAt(const Face25D& face, double x, double y) {
  // Barycentric weights relative to the first corner, which keeps survey coordinates'
  // precision.
  const Vertex25D& a = *face.m_v[0];
  const Vertex25D& b = *face.m_v[1];
  const Vertex25D& c = *face.m_v[2];
  const double ux = b.x - a.x;
  const double uy = b.y - a.y;
  const double vx = c.x - a.x;
  const double vy = c.y - a.y;
  const double area = ux * vy - uy * vx;
  if (area == 0.0 || !std::isfinite(area)) return a.z;
  const double px = x - a.x;
  const double py = y - a.y;
  const double wb = (px * vy - py * vx) / area;
  const double wc = (ux * py - uy * px) / area;
  return a.z + wb * (b.z - a.z) + wc * (c.z - a.z);
}

}  // namespace varnelo
