// Not a benchmark: compares our TIN with hard breaklines against CGAL's constrained Delaunay
// triangulation of the same points and segments, face by face.
//   Non-crossing segments: CGAL with exact predicates; every face must be the same.
//   Crossing segments (300 m, so that many cross): CGAL with exact constructions computes
//   every crossing exactly, ours are rounded to doubles. The crossing vertices must be as
//   many, and the faces the same with vertices matched on a 0.1 mm lattice.
// Usage: breakline_cgal_check [points] [segments] [seeds]   (default 100000 5000 4)
// Prints one line per run and exits with 1 when any face differs.

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/processing/TinBenchSupport.h"
#include "geometry/Orientation.h"
#include "processing/Breaklines.h"

namespace varnelo::bench {
namespace {

using Inexact = CGAL::Exact_predicates_inexact_constructions_kernel;
using Exact = CGAL::Exact_predicates_exact_constructions_kernel;
using CdtApart =
    CGAL::Constrained_Delaunay_triangulation_2<Inexact, CGAL::Default, CGAL::Exact_predicates_tag>;
using CdtCrossing =
    CGAL::Constrained_Delaunay_triangulation_2<Exact, CGAL::Default, CGAL::Exact_intersections_tag>;

constexpr double kPi = 3.14159265358979323846;
constexpr double kApartLength = 50.0;
constexpr double kCrossingLength = 300.0;

using Key = std::array<long long, 2>;
using FaceKey = std::array<Key, 3>;

// A position on a 0.1 mm lattice: ours and CGAL's input vertices are the same doubles, and
// crossings computed two ways land on the same lattice point unless they straddle a line.
Key KeyOf(double x, double y) {
  return {std::llround(x * 1e4), std::llround(y * 1e4)};
}

FaceKey Sorted(FaceKey f) {
  std::sort(f.begin(), f.end());
  return f;
}

struct Input {
  PointList points;
  TinConstraints constraints;
};

// Survey points and segments between added ends: 50 m apart, where a segment that would
// cross or touch one already taken is left out, else 300 m.
Input MakeInput(std::size_t points, std::size_t segments, std::uint64_t seed, bool apart) {
  Input in;
  in.points = SurveyPoints(points, seed);
  std::mt19937_64 engine(seed * 7919 + 1);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Segments bucketed by a 100 m cell of their first end: a 50 m segment meets only those
  // of the cells around it (only apart segments are bucketed).
  const auto cell = [](double x, double y) {
    return Key{static_cast<long long>(std::floor(x / 100.0)), static_cast<long long>(std::floor(y / 100.0))};
  };
  std::map<Key, std::vector<std::size_t>> byCell;
  std::vector<std::array<Vertex25D, 2>> taken;
  for (std::size_t tries = 0; in.constraints.segments.size() < segments && tries < 20 * segments; ++tries) {
    const double x = 500100.0 + 9800.0 * unit(engine), y = 5000100.0 + 9800.0 * unit(engine);
    const double angle = 2.0 * kPi * unit(engine), z = 100.0 * unit(engine);
    const double length = apart ? kApartLength : kCrossingLength;
    const Vertex25D a{x, y, z};
    const Vertex25D b{x + length * std::cos(angle), y + length * std::sin(angle), z};
    if (apart) {
      bool clear = true;
      const Key c = cell(x, y);
      for (long long i = -1; clear && i <= 1; ++i) {
        for (long long j = -1; clear && j <= 1; ++j) {
          const auto found = byCell.find(Key{c[0] + i, c[1] + j});
          if (found == byCell.end()) continue;
          for (std::size_t k : found->second) {
            const Vertex25D &p = taken[k][0], &q = taken[k][1];
            const int o1 = Orientation(a, b, p), o2 = Orientation(a, b, q);
            const int o3 = Orientation(p, q, a), o4 = Orientation(p, q, b);
            if ((o1 * o2 <= 0 && o3 * o4 <= 0)) clear = false;  // crossing, touching or overlapping
          }
        }
      }
      if (!clear) continue;
      byCell[c].push_back(taken.size());
      taken.push_back({a, b});
    }
    const auto first = static_cast<std::int32_t>(in.points.size());
    in.points.push_back(std::make_unique<Point25D>(Point25D{a.x, a.y, a.z}));
    in.points.push_back(std::make_unique<Point25D>(Point25D{b.x, b.y, b.z}));
    in.constraints.segments.push_back({first, first + 1});
  }
  return in;
}

template <typename Cdt>
std::set<FaceKey> CgalFaces(const Input& in, double& seconds, std::vector<Key>& added) {
  using Point = typename Cdt::Point;
  const auto started = std::chrono::steady_clock::now();
  Cdt cdt;
  std::vector<typename Cdt::Vertex_handle> handles;
  handles.reserve(in.points.size());
  for (const auto& p : in.points) handles.push_back(cdt.insert(Point(p->x, p->y)));
  for (const BreaklineSegment& s : in.constraints.segments) {
    cdt.insert_constraint(handles[static_cast<std::size_t>(s[0])], handles[static_cast<std::size_t>(s[1])]);
  }
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::set<Key> inputs;
  for (const auto& p : in.points) inputs.insert(KeyOf(p->x, p->y));
  for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) {
    const Key k = KeyOf(CGAL::to_double(v->point().x()), CGAL::to_double(v->point().y()));
    if (!inputs.contains(k)) added.push_back(k);
  }
  std::set<FaceKey> faces;
  for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
    FaceKey key;
    for (int i = 0; i < 3; ++i) {
      const auto& p = f->vertex(i)->point();
      key[static_cast<std::size_t>(i)] = KeyOf(CGAL::to_double(p.x()), CGAL::to_double(p.y()));
    }
    faces.insert(Sorted(key));
  }
  return faces;
}

std::set<FaceKey> OurFaces(const Input& in, double& seconds, ConstraintCounts& counts) {
  Mesh25D mesh;
  LoadMesh(mesh, in.points);
  const auto started = std::chrono::steady_clock::now();
  NullProgressReporter progress;
  GridResults grid;
  CreateTin(mesh, GridRequest{}, grid, progress, in.constraints, counts, 12345u);
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::set<FaceKey> faces;
  for (const Face25D* f : mesh.m_faces) {
    FaceKey key;
    for (std::size_t i = 0; i < 3; ++i) key[i] = KeyOf(f->m_v[i]->x, f->m_v[i]->y);
    faces.insert(Sorted(key));
  }
  return faces;
}

std::size_t Missing(const std::set<FaceKey>& from, const std::set<FaceKey>& in) {
  return static_cast<std::size_t>(
      std::count_if(from.begin(), from.end(), [&](const FaceKey& f) { return !in.contains(f); }));
}

bool Run(std::size_t points, std::size_t segments, std::uint64_t seed, bool apart) {
  const Input in = MakeInput(points, segments, seed, apart);
  double ourSeconds = 0, cgalSeconds = 0;
  ConstraintCounts counts;
  const std::set<FaceKey> ours = OurFaces(in, ourSeconds, counts);
  std::vector<Key> added;
  const std::set<FaceKey> theirs =
      apart ? CgalFaces<CdtApart>(in, cgalSeconds, added) : CgalFaces<CdtCrossing>(in, cgalSeconds, added);
  const std::size_t onlyOurs = Missing(ours, theirs), onlyTheirs = Missing(theirs, ours);
  const bool same = onlyOurs == 0 && onlyTheirs == 0 && counts.failed == 0 &&
                    static_cast<std::size_t>(counts.crossings) == added.size();
  std::printf(
      "%s seed %llu: %zu points, %zu segments: ours %zu faces (%.2f s, %d pieces, %d crossings, %d failed), "
      "CGAL %zu faces (%.2f s, %zu added vertices); faces only ours %zu, only CGAL's %zu -> %s\n",
      apart ? "apart   " : "crossing", static_cast<unsigned long long>(seed), in.points.size(),
      in.constraints.segments.size(), ours.size(), ourSeconds, counts.segments, counts.crossings,
      counts.failed, theirs.size(), cgalSeconds, added.size(), onlyOurs, onlyTheirs,
      same ? "same" : "DIFFERENT");
  return same;
}

}  // namespace
}  // namespace varnelo::bench

int main(int argc, char** argv) {
  const std::size_t points = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000;
  const std::size_t segments = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 5000;
  const std::uint64_t seeds = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 4;
  bool all = true;
  for (std::uint64_t seed = 1; seed <= seeds; ++seed) {
    all = varnelo::bench::Run(points, segments, seed, true) && all;
    all = varnelo::bench::Run(points, segments, seed, false) && all;
  }
  return all ? 0 : 1;
}
