#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "geometry/InputData.h"
#include "geometry/Mesh25D.h"
#include "processing/BoundaryRegion.h"
#include "processing/Breaklines.h"
#include "processing/LocationHierarchy.h"

namespace varnelo {

// What is cut away from a finished TIN: the faces outside the boundary rings (by the
// even-odd rule of BoundaryRegion) and the faces with a long side.
struct TrimRequest {
  std::vector<BoundaryRing> rings;  // none: no boundary
  std::optional<double> maxEdge;    // the longest plan side a face may have
};

// What a trim removed. A face outside the boundary counts there only, whatever its sides.
struct TrimCounts {
  std::int64_t boundaryRemoved = 0;  // faces outside the boundary
  std::int64_t trimmed = 0;          // faces within it with a side longer than the maximum
};

// The boundary of a TIN build: every closed polyline on `layers` (as BoundaryRings takes
// them) as a ring at the positions of the vertices its points were welded into
// (vertexOfPoint, as WeldPolylinePoints keeps it; corners welded into one are one corner),
// and its sides appended to `segments` as breaklines, so that no face of the build crosses
// a ring and each face lies wholly inside or outside.
std::vector<BoundaryRing> BoundaryOnLayers(const Mesh25D& mesh, const PolylineList& polylines,
                                           const std::vector<std::string>& layers,
                                           const std::vector<std::int32_t>& vertexOfPoint,
                                           std::vector<BreaklineSegment>& segments);

// Removes from a TIN after CleanupTin the faces that the request cuts away: a face whose
// centre lies outside the rings (when there are any), then a face with a side longer than
// maxEdge in plan. The rest keep their order and are numbered anew; the sides of a removed
// face stop naming it, as the cleanup does with the faces around the hull, so that walks
// across sides stop there. The vertices all stay. A request that cuts nothing away leaves
// the mesh untouched.
TrimCounts TrimTin(Mesh25D& mesh, const TrimRequest& request);

// Whether a face of the build is one that the mesh's face list holds: after CleanupTin (and
// TrimTin), exactly the faces that remain are listed at their m_index.
inline bool IsListedFace(const Mesh25D& mesh, const Face25D* face) {
  return IsAtIndex(mesh.m_faces, face);
}

// Which points the listed faces of a cleaned-up (and trimmed) TIN hold, their sides and
// corners included: for the grid's NODATA. Reads the build's history and sides, so it
// lasts as long as both.
class ListedFaceCover {
 public:
  explicit ListedFaceCover(const Mesh25D& mesh);

  // face: the current face the tolerant search gave for the point, or nullptr.
  bool Holds(const LocationHierarchy& locator, const Face25D* face, double x, double y) const;

 private:
  const Mesh25D& m_mesh;
  std::vector<std::uint8_t> m_listedCorner;  // by vertex m_index: a corner of a listed face
};

}  // namespace varnelo
