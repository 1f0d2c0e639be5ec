#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/Mesh25D.h"
#include "geometry/Planar.h"
#include "geometry/Vector3.h"
#include "processing/TinFaces.h"

namespace varnelo {

// Names a missing face: beyond the outline of a TIN or in one of its holes, or none found.
inline constexpr std::uint32_t kNoFace = 0xFFFFFFFFu;

// A plan rectangle, sides included.
struct PlanarBox {
  double minX;
  double minY;
  double maxX;
  double maxY;

  bool IsEmpty() const { return !(minX <= maxX && minY <= maxY); }
};

// The plane of a face: z = z0 + gx (x - x0) + gy (y - y0), about its first corner.
struct FacePlane {
  double x0 = 0.0;
  double y0 = 0.0;
  double z0 = 0.0;
  double gx = 0.0;
  double gy = 0.0;

  double At(double x, double y) const { return z0 + gx * (x - x0) + gy * (y - y0); }
};

// The line of a face's side as a function of the plan position: above zero on the face's
// side, zero on the line. Both faces of a side evaluate the same products, once with each
// sign, so a point is never on the inside of both or of neither.
struct SideLine {
  double ax;
  double ay;
  double dx;
  double dy;
  double sign;

  double At(double x, double y) const { return sign * (dx * (y - ay) - dy * (x - ax)); }
};

// The faces of a TIN laid out for finding and walking them. Coordinates are held relative to
// an origin (survey coordinates keep their precision in the differences); indexes used
// together share it. Faces of no area, clockwise or with a coordinate that is not finite are
// left out. The faces lie in an order that keeps neighbours together in memory (tiles of
// buckets, row by row), each with its neighbour across every side, found by the vertices the
// faces share (kNoFace on the outline and beside holes); every face is listed in each bucket
// of a grid that its bounding box meets, a few faces to a bucket.
class FaceIndex {
 public:
  // Without `neighbours` every face's neighbours are kNoFace: for an index that is only
  // searched, never walked.
  FaceIndex(const TinFaces& tin, PlanarPoint origin, bool neighbours = true);
  // The faces of a finished mesh (its face list, whatever faces it keeps), read in place.
  FaceIndex(const Mesh25D& mesh, PlanarPoint origin, bool neighbours = true);

  PlanarPoint Origin() const { return m_origin; }
  std::size_t FaceCount() const { return m_faces.size(); }
  // Corners counter-clockwise; slot k's side runs from corner k to corner (k + 1) mod 3.
  const std::array<std::uint32_t, 3>& Corners(std::uint32_t face) const { return m_faces[face]; }
  // X and Y relative to the origin, Z as given.
  const Vector3& Vertex(std::uint32_t vertex) const { return m_vertices[vertex]; }
  const Vector3& Corner(std::uint32_t face, int k) const { return m_vertices[m_faces[face][At(k)]]; }
  std::uint32_t Neighbour(std::uint32_t face, int k) const {
    return m_neighbours.empty() ? kNoFace : m_neighbours[face][At(k)];
  }
  // The face's position in the TinFaces it was made from.
  std::uint32_t SourceFace(std::uint32_t face) const { return m_source[face]; }
  // The plan extent of the faces, relative to the origin; empty without faces.
  PlanarBox Extent() const { return m_extent; }

  SideLine Side(std::uint32_t face, int k) const;
  FacePlane Plane(std::uint32_t face) const;
  double HeightAt(std::uint32_t face, double x, double y) const { return Plane(face).At(x, y); }

  // Whether (x, y) lies in the face, its sides included (exactly).
  bool Holds(std::uint32_t face, double x, double y) const;
  // A face holding (x, y), relative to the origin; kNoFace where none does. The hint, a
  // face found for a point nearby, is tried first.
  std::uint32_t Locate(double x, double y, std::uint32_t hint = kNoFace) const;

  // Calls visit(face) for every face listed in a bucket that the box meets: each face whose
  // bounding box meets the box among them, some more than once.
  template <typename Visit>
  void ForEachFaceNear(const PlanarBox& box, Visit&& visit) const {
    if (m_columns == 0 || box.IsEmpty() || box.maxX < m_extent.minX || box.minX > m_extent.maxX ||
        box.maxY < m_extent.minY || box.minY > m_extent.maxY)
      return;
    const std::int64_t c0 = Column(box.minX);
    const std::int64_t c1 = Column(box.maxX);
    const std::int64_t r0 = Row(box.minY);
    const std::int64_t r1 = Row(box.maxY);
    for (std::int64_t r = r0; r <= r1; ++r) {
      for (std::int64_t c = c0; c <= c1; ++c) {
        const std::size_t bucket = Bucket(r, c);
        for (std::uint32_t k = m_first[bucket]; k < m_first[bucket + 1]; ++k) visit(m_bucketFaces[k]);
      }
    }
  }

  // Calls visit(face) for every face listed in a bucket that the segment from a to b passes
  // through (and a few beside them): each face that the segment meets among them, some more
  // than once.
  template <typename Visit>
  void ForEachFaceAlong(PlanarPoint a, PlanarPoint b, Visit&& visit) const {
    if (m_columns == 0) return;
    // Points half a bucket apart, each with the buckets around it, take in every bucket
    // between them.
    const double length = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    const double steps = std::ceil(length / (0.5 * m_cellSize));
    if (!(steps < 1e9)) return;
    const auto count = static_cast<std::int64_t>(steps);
    for (std::int64_t i = 0; i <= count; ++i) {
      const double t = count == 0 ? 0.0 : static_cast<double>(i) / static_cast<double>(count);
      const double x = a.x + t * (b.x - a.x);
      const double y = a.y + t * (b.y - a.y);
      const double pad = 0.75 * m_cellSize;
      ForEachFaceNear({x - pad, y - pad, x + pad, y + pad}, visit);
    }
  }

 private:
  // Lays out the faces of a source (TinFaces or a mesh); false when the source cannot name
  // a face's corners.
  template <typename Source>
  bool Build(const Source& source, bool neighbours);
  // Each face's neighbour across each side: the face whose side runs the other way between
  // the same two vertices.
  void LinkNeighbours();
  std::int64_t Column(double x) const;
  std::int64_t Row(double y) const;
  // The bucket in row r and column c, counted row by row.
  std::size_t Bucket(std::int64_t r, std::int64_t c) const {
    return static_cast<std::size_t>(r * m_columns + c);
  }

  PlanarPoint m_origin{};
  std::vector<Vector3> m_vertices;
  std::vector<std::array<std::uint32_t, 3>> m_faces;
  std::vector<std::array<std::uint32_t, 3>> m_neighbours;
  std::vector<std::uint32_t> m_source;
  PlanarBox m_extent{0.0, 0.0, -1.0, -1.0};
  double m_cellSize = 1.0;
  std::int64_t m_columns = 0;
  std::int64_t m_rows = 0;
  std::vector<std::uint32_t> m_first;  // bucket b lists m_bucketFaces[m_first[b], m_first[b + 1])
  std::vector<std::uint32_t> m_bucketFaces;
};

// A whole-metre point near the middle of the TIN's vertices (the origin when it has none):
// the origin for indexes of it and of surfaces compared with it.
PlanarPoint CentreOf(const TinFaces& tin);
// The same from a mesh's extents.
PlanarPoint CentreOf(const Mesh25D& mesh);

}  // namespace varnelo
