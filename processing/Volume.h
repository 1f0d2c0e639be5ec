#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "processing/BoundaryRegion.h"
#include "processing/FaceIndex.h"
#include "support/ProgressReporter.h"

namespace varnelo {

// What the top surface is measured against: a second TIN (indexed with the top's origin) or,
// without one, a level.
struct VolumeBase {
  const FaceIndex* m_surface = nullptr;
  double m_level = 0.0;
};

// The two surfaces indexed for MeasureVolumes, both relative to the middle of the top: the
// top only searched, the base walked as well. The two are made side by side where a second
// processor is free.
struct VolumeIndexes {
  std::unique_ptr<FaceIndex> m_top;
  std::unique_ptr<FaceIndex> m_base;  // none without a base surface
};
VolumeIndexes IndexForVolumes(const TinFaces& top, const TinFaces* base);
// The same from finished meshes, read in place (whatever faces they keep).
VolumeIndexes IndexForVolumes(const Mesh25D& top, const Mesh25D* base);

// The volumes between two surfaces over the region where both exist (the overlap of their
// faces, within the boundary when there is one), in the units of the drawing. Fill is where
// the top lies above the base, cut where below; the areas are plan areas. Where the two
// coincide over an area it counts in the region but in neither fill nor cut.
struct VolumeFigures {
  double m_fill = 0.0;
  double m_cut = 0.0;
  double m_fillArea = 0.0;
  double m_cutArea = 0.0;
  double m_regionArea = 0.0;
  double m_topArea3d = 0.0;  // the top surface's own area over the region

  double Net() const { return m_fill - m_cut; }
};

// Measures the volumes exactly on the overlay of the two TINs: every face of the top is cut
// by the boundary's rings (when a region is given) and then by the faces of the base into
// convex pieces, on each of which the difference is linear; a piece where the difference
// changes sign is split where it is zero, and each part is integrated exactly (its area
// times the difference at its centroid). Against a level every face is split at the level.
// The faces are measured in two halves, the second on a helper thread where a processor is
// free; the figures are the same either way. False, and the figures left as they were, when
// the progress asked to cancel.
bool MeasureVolumes(const FaceIndex& top, const VolumeBase& base, const BoundaryRegion* region,
                    ProgressReporter& progress, VolumeFigures& figures);

// The plan extent, relative to the top's origin, that holds the region where both surfaces
// exist within the boundary (the overlap of their extents and the boundary's); empty when
// they do not meet.
PlanarBox VolumeExtent(const FaceIndex& top, const VolumeBase& base, const BoundaryRegion* region);

// The top's height minus the base's at points of the plan, relative to the top's origin;
// NaN where either surface is missing or the point lies outside the boundary. The face found
// for one point is tried first for the next, so points are best asked for row by row.
class DifferenceSampler {
 public:
  DifferenceSampler(const FaceIndex& top, const VolumeBase& base, const BoundaryRegion* region)
      : m_top(top), m_base(base), m_region(region) {}

  double At(double x, double y);

 private:
  const FaceIndex& m_top;
  VolumeBase m_base;
  const BoundaryRegion* m_region;
  std::uint32_t m_topHint = kNoFace;
  std::uint32_t m_baseHint = kNoFace;
};

}  // namespace varnelo
