#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "geometry/InputData.h"
#include "geometry/Mesh25D.h"
#include "processing/Tin.h"
#include "support/ProgressReporter.h"

namespace varnelo::bench {

// Uniform random survey points: X 500000-510000, Y 5000000-5010000, from a fixed seed.
inline PointList SurveyPoints(std::size_t count, std::uint64_t seed) {
  std::mt19937_64 engine(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  PointList points;
  points.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double x = 500000.0 + 10000.0 * unit(engine);
    const double y = 5000000.0 + 10000.0 * unit(engine);
    points.push_back(std::make_unique<Point25D>(Point25D{x, y, 100.0 * unit(engine)}));
  }
  return points;
}

// Every point becomes a vertex (welding off) and widens the extents.
inline void LoadMesh(Mesh25D& mesh, const PointList& points) {
  mesh.m_vertices.reserve(points.size());
  for (const auto& p : points) {
    mesh.AddVertex(p->x, p->y, p->z);
    mesh.WidenExtents(p->x, p->y, p->z);
  }
}

inline void CreateTinWithoutGrid(Mesh25D& mesh, std::uint32_t seed) {
  NullProgressReporter progress;
  GridResults grid;
  CreateTin(mesh, GridRequest{}, grid, progress, seed);
}

// The median of run times (of the two middle ones for an even count), 0 for none.
inline double MedianOf(std::vector<double> times) {
  if (times.empty()) return 0.0;
  std::sort(times.begin(), times.end());
  const std::size_t middle = times.size() / 2;
  return times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2.0;
}

// Peak resident set size of the process so far, in MiB.
inline double PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace varnelo::bench
