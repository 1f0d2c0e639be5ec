#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Mesh25D.h"

namespace varnelo {

// Finds the face of a mesh that holds a point, for a cursor's height readout. The faces are
// listed once in a grid of buckets over the mesh (about one bucket per face; a face is in
// every bucket its bounding box meets), so a search tests the few faces of one bucket
// whatever the mesh's size, and needs no links between the faces. It is made for the mesh
// as it is; once the mesh has changed (IsFor false) it must be made anew before the next
// Locate. The face's height is FaceHeightAt (geometry/FacePlane.h), the grid's.
class FaceLocator {
 public:
  explicit FaceLocator(const Mesh25D& mesh);

  // Whether the locator was made for this mesh as it is now (its Revision).
  bool IsFor(const Mesh25D& mesh) const { return &mesh == m_mesh && mesh.Revision() == m_meshRevision; }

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

  const Mesh25D* m_mesh;
  std::uint64_t m_meshRevision;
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

}  // namespace varnelo
