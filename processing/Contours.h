#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/Mesh25D.h"
#include "geometry/Vector3.h"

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
// along an edge. Segments are joined across the faces' sides into maximal lines.
ContourResult TraceContours(const Mesh25D& mesh, const ContourRequest& request);

}  // namespace varnelo
