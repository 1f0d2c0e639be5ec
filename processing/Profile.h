#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Planar.h"
#include "processing/FaceIndex.h"

namespace varnelo {

// A point of a profile: its distance along the line from the line's first vertex (over
// the plan, gaps off the TIN included), its plan position and the TIN's height there.
struct ProfileStation {
  double m_station;
  double m_x;
  double m_y;
  double m_z;
};

// The TIN's heights along a line: the stretches where the line runs over the TIN, in order
// along it, each with its stations in order. Between two stretches the line is off the TIN;
// it leaves at the last station of one and comes back at the first of the next.
struct Profile {
  double m_length = 0.0;  // of the whole line, in plan
  std::vector<std::vector<ProfileStation>> m_stretches;
};

// Gaps in a TIN narrower than this along a line are taken for the rounding of the crossing
// points of two sides through one vertex, not for a hole.
inline constexpr double kProfileGap = 1e-7;

// Traces profiles over a TIN. The line's stations are its vertices and every point where it
// crosses a side of a face, so that the profile is the TIN's section itself, and, with
// `every` above 0, the points at every multiple of that distance from the line's start.
// Stations off the TIN are left out. Faces are found along the line through the index's
// buckets, so holes and a TIN of any outline are followed.
class ProfileTracer {
 public:
  explicit ProfileTracer(const FaceIndex& tin) : m_tin(tin), m_marks(tin.FaceCount(), 0) {}

  // The line in plan, world coordinates, vertex by vertex.
  Profile Trace(const std::vector<PlanarPoint>& line, double every);

 private:
  struct Interval {
    double t0;
    double t1;
    std::uint32_t face;
  };

  // The part of the segment from a to b (relative to the origin) in each face it passes
  // through for more than a point, as parameters from 0 at a to 1 at b, by their start.
  void IntervalsAlong(PlanarPoint a, PlanarPoint b);

  const FaceIndex& m_tin;
  std::vector<std::uint32_t> m_marks;
  std::uint32_t m_search = 0;
  std::vector<Interval> m_intervals;
};

}  // namespace varnelo
