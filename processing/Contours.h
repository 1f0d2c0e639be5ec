#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/Mesh25D.h"
#include "geometry/Vector3.h"
#include "support/FileProgress.h"

namespace varnelo {

// Contours at the levels base + i · interval for every whole i whose level crosses the TIN.
struct ContourRequest {
  double m_interval = 1.0;
  double m_base = 0.0;
};

// One contour: its vertices in order with higher ground on the left, each at the level's
// height. A closed one does not repeat its first vertex at the end; an open one ends on
// the TIN's outline at both ends.
struct ContourLine {
  std::int64_t m_levelIndex = 0;  // i of base + i · interval
  double m_level = 0.0;
  bool m_closed = false;
  std::vector<Vector3> m_vertices;
};

struct ContourResult {
  std::vector<ContourLine> m_lines;  // by level, lowest first
  std::string m_error;               // empty on success
  bool m_cancelled = false;          // the trace was stopped: no lines
};

inline constexpr const char* kContourIntervalMessage = "The contour interval must be a positive number.";

// More levels than this across the TIN's height is a mistaken interval, not a map.
inline constexpr std::int64_t kMaxContourLevels = 1000000;

// The level of index i, computed the same way everywhere so that every test agrees.
inline double ContourLevel(const ContourRequest& request, std::int64_t index) {
  return request.m_base + static_cast<double>(index) * request.m_interval;
}

// Traces the contours of a finished TIN (faces numbered by their m_index, as the build's
// cleanup leaves them) by marching through its faces. A vertex exactly at a level counts
// as above it, so each face holds at most one segment of a level and no contour runs
// along an edge. Segments are joined across the faces' sides into maximal lines. progress,
// when given, receives the face crossings gone through of all of them (on the calling thread,
// every few thousand) and can stop the trace: the result is then marked cancelled, without
// lines.
ContourResult TraceContours(const Mesh25D& mesh, const ContourRequest& request,
                            FileProgress::Part progress = {});

// About how large the contours of a request would be, from the height spans of a sample of
// the faces: cheap whatever the TIN's size, for asking before a trace that would make more
// lines than a map can show. All 0 for an interval that gives none.
struct ContourEstimate {
  double vertices = 0.0;  // of all lines together
  double levels = 0.0;    // across the heights sampled; above kMaxContourLevels the trace refuses
};
ContourEstimate EstimateContours(const Mesh25D& mesh, const ContourRequest& request);

}  // namespace varnelo
