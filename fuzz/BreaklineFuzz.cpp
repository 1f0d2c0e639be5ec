// Points and hard breaklines from the fuzzer through welding and the constrained TIN build,
// with the result checked after every run.
//
// Input: one header byte (weld on or off, the scale of the small-integer points), then
// records of a tag byte and its payload:
//   0: a small-integer point x, y, z (signed bytes) times the scale, 3 bytes;
//   1: a point of the circle of radius 5 through 12 integer points, 1 byte picks it;
//   2: a run of up to 16 collinear small-integer points, 4 bytes;
//   3: a segment between two points (2 bytes pick them; after welding, the vertices they
//      name), segments crossing, touching, overlapping and through vertices included.
// Every run: sound topology (with welding off, flat faces only between copies of one
// position), every piece between crossings a chain of edges or counted as failed, and
// without crossings none failed. Copies stand for one another in a chain. Without crossings
// the vertices are all on the integer grid, and then every edge that lies on no segment is
// locally Delaunay by an exact in-circle test: the TIN is the constrained Delaunay one.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geometry/InputData.h"
#include "geometry/Orientation.h"
#include "processing/Breaklines.h"
#include "processing/Cleanup.h"
#include "processing/Tin.h"
#include "processing/Weld.h"
#include "support/ProgressReporter.h"
#include "tests/common/ExactPredicates.h"
#include "tests/common/MeshCheck.h"

namespace {

using varnelo::BreaklineSegment;
using varnelo::Face25D;
using varnelo::Mesh25D;
using varnelo::Vertex25D;

constexpr std::size_t kMaxPoints = 400;
constexpr std::size_t kMaxSegments = 60;

constexpr int kCircle[12][2] = {{5, 0},  {4, 3},   {3, 4},   {0, 5},  {-3, 4}, {-4, 3},
                                {-5, 0}, {-4, -3}, {-3, -4}, {0, -5}, {3, -4}, {4, -3}};

[[noreturn]] void Fail(const std::string& what, const Mesh25D& mesh) {
  std::fprintf(stderr, "%s (%zu vertices, %zu faces)\n", what.c_str(), mesh.m_vertices.size(),
               mesh.m_faces.size());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t header = data[0];
  const bool weld = (header & 1) != 0;
  const double scale = std::ldexp(1.0, ((header >> 1) & 31) - 16);  // 2^-16 .. 2^15

  varnelo::PointList points;
  std::vector<std::array<std::uint8_t, 2>> picks;
  const auto add = [&](int x, int y, double z) {
    if (points.size() < kMaxPoints) {
      points.push_back(std::make_unique<varnelo::Point25D>(varnelo::Point25D{x * scale, y * scale, z}));
    }
  };
  std::size_t at = 1;
  const auto has = [&](std::size_t n) { return size - at >= n; };
  while (has(1)) {
    const int tag = data[at++] % 4;
    if (tag == 0 && has(3)) {
      add(static_cast<std::int8_t>(data[at]), static_cast<std::int8_t>(data[at + 1]),
          static_cast<std::int8_t>(data[at + 2]));
      at += 3;
    } else if (tag == 1 && has(1)) {
      const int* c = kCircle[data[at++] % 12];
      add(c[0], c[1], 1.0);
    } else if (tag == 2 && has(4)) {
      const auto x0 = static_cast<std::int8_t>(data[at]), y0 = static_cast<std::int8_t>(data[at + 1]);
      const int dx = data[at + 2] % 7 - 3, dy = data[at + 3] % 7 - 3;  // both 0: sixteen copies
      at += 4;
      for (int k = 0; k < 16; ++k)
        add(std::clamp(x0 + k * dx, -128, 127), std::clamp(y0 + k * dy, -128, 127), k);
    } else if (tag == 3 && has(2)) {
      if (picks.size() < kMaxSegments) picks.push_back({data[at], data[at + 1]});
      at += 2;
    } else {
      break;
    }
  }
  if (points.empty()) return 0;

  Mesh25D mesh;
  varnelo::WeldPoints(mesh, 0.001 * scale, points, weld);
  const auto vertices = static_cast<std::int32_t>(mesh.m_vertices.size());
  std::vector<BreaklineSegment> segments;
  for (const auto& pick : picks) segments.push_back({pick[0] % vertices, pick[1] % vertices});

  // The pieces the build makes, found on a copy of the vertices.
  std::vector<BreaklineSegment> pieces = segments;
  Mesh25D copy;
  for (const Vertex25D* v : mesh.m_vertices) copy.AddVertex(v->x, v->y, v->z);
  const std::int32_t crossings = varnelo::SplitAtCrossings(copy, pieces);
  varnelo::testing::SegmentEnds pieceEnds;
  for (const BreaklineSegment& s : pieces) {
    pieceEnds.push_back(
        {*copy.m_vertices[static_cast<std::size_t>(s[0])], *copy.m_vertices[static_cast<std::size_t>(s[1])]});
  }

  varnelo::NullProgressReporter progress;
  varnelo::ConstraintCounts counts;
  const std::unique_ptr<varnelo::TinBuilder> builder = varnelo::BuildConstrainedTin(
      mesh, progress, varnelo::TinConstraints{segments}, counts, static_cast<std::uint32_t>(size));
  varnelo::CleanupTin(mesh, builder->Hierarchy(), progress);

  const auto orientation =
      weld ? varnelo::testing::Orientation::Strict : varnelo::testing::Orientation::AllowFlat;
  const std::string problem = varnelo::testing::MeshProblem(mesh, orientation);
  if (!problem.empty()) Fail("mesh invariant broken: " + problem, mesh);
  if (counts.crossings != crossings) Fail("crossings counted apart from the split's", mesh);
  // Crossing points are rounded to doubles: where one lands within a rounding of another
  // segment, a piece may be left incomplete, but it must be counted. Without crossings every
  // vertex is exact and nothing may fail.
  if (crossings == 0 && counts.failed != 0)
    Fail(std::to_string(counts.failed) + " segments left incomplete", mesh);
  // Every vertex on one line: no TIN to hold a segment, only the flat faces of copies.
  if (std::none_of(mesh.m_faces.begin(), mesh.m_faces.end(), [](const Face25D* f) {
        return varnelo::Orientation(*f->m_v[0], *f->m_v[1], *f->m_v[2]) != 0;
      }))
    return 0;

  std::int32_t missing = 0;
  for (const auto& [a, b] : pieceEnds) {
    if (!varnelo::SamePosition(a, b) && !varnelo::testing::ChainProblem(mesh, a, b).empty()) ++missing;
  }
  if (missing > counts.failed) Fail("a piece counted as made is not a chain of edges", mesh);

  if (crossings != 0 || counts.failed != 0) return 0;
  const auto key = [&](const Vertex25D& v) {
    return varnelo::testing::LatticePoint{std::llround(v.x / scale), std::llround(v.y / scale)};
  };
  const std::string delaunay =
      varnelo::testing::DelaunayProblem(mesh, pieceEnds, [&](const Face25D& f, const Vertex25D& d) {
        return varnelo::testing::InCircle(key(*f.m_v[0]), key(*f.m_v[1]), key(*f.m_v[2]), key(d)) > 0;
      });
  if (!delaunay.empty()) Fail(delaunay, mesh);
  return 0;
}
