#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Mesh25D.h"

namespace varnelo {

// Finds the face of a mesh that holds a point, for a cursor's height readout. The faces are
// listed once in a grid of buckets over the mesh (about one bucket per face; a face is in
// every bucket its bounding box meets), so a search tests the few faces of one bucket
// whatever the mesh's size, and needs no links between the faces. The mesh must not change
// while the locator lives.
class FaceLocator {
 public:
  explicit FaceLocator(const Mesh25D& mesh);

  // The face holding (x, y), its sides included; nullptr outside every face. The last face
  // found is tried first: a cursor moves a little at a time.
  const Face25D* Locate(double x, double y);

 private:
  // The buckets a face's bounding box meets: columns [m_column0, m_column1] of rows
  // [m_row0, m_row1]; none for a face with a coordinate that is not finite.
  struct BucketRange {
    std::uint16_t m_column0;
    std::uint16_t m_column1;
    std::uint16_t m_row0;
    std::uint16_t m_row1;
  };

  std::uint16_t Column(double x) const;
  std::uint16_t Row(double y) const;

  const std::vector<Face25D*>& m_meshFaces;
  double m_minX = 0.0;
  double m_minY = 0.0;
  double m_perCell = 1.0;  // buckets per metre
  std::int64_t m_columns = 0;
  std::int64_t m_rows = 0;
  std::vector<std::uint32_t> m_first;  // bucket b lists m_faces[m_first[b], m_first[b + 1])
  std::vector<std::uint32_t> m_faces;  // positions in the mesh's face list
  const Face25D* m_last = nullptr;
};

// The height at (x, y) of the plane through the face's corners; the first corner's height
// for a face without area.
double PlaneHeightAt(const Face25D& face, double x, double y);

}  // namespace varnelo
