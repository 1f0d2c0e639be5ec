// Point sets from the fuzzer through welding, the TIN build with a grid and the cleanup,
// with the mesh checked after every run.
//
// Input: one header byte (weld on or off, the tolerance, the scale of the small-integer
// points), then records of a tag byte and its payload:
//   0: three raw doubles (NaN, infinities, huge and tiny values included), 24 bytes;
//   1: a small-integer point x, y, z (signed bytes) times the scale, 3 bytes;
//   2: a copy of an earlier point (1 byte picks it);
//   3: a point of the circle of radius 5 through 12 integer points, 1 byte picks it;
//   4: a run of up to 16 collinear small-integer points, 4 bytes.
// Every run: no face clockwise or flat with three distinct corners, and every point
// between two inserted vertices is located in a current face. With small-integer points
// only (a power of two times integers keeps the enclosing triangle exact), welding on or
// off, no vertex may be lost either: distinct points of that grid are too far apart for
// any to lie within 1e-8 in weight of another, and a copy of a position is kept like the
// first. There the faces must also cover the convex hull of the distinct positions: their
// areas, exact on that grid, add up to the hull's.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "geometry/InputData.h"
#include "geometry/Orientation.h"
#include "processing/Cleanup.h"
#include "processing/Grid.h"
#include "processing/Tin.h"
#include "processing/Weld.h"
#include "support/ProgressReporter.h"
#include "tests/common/MeshCheck.h"

namespace {

using varnelo::Point25D;

constexpr std::size_t kMaxPoints = 3000;
constexpr double kMaxGridNodes = 10000.0;

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool Has(std::size_t n) const { return m_size - m_at >= n; }
  std::uint8_t Byte() { return m_data[m_at++]; }
  double Double() {
    double v;
    std::memcpy(&v, m_data + m_at, sizeof v);
    m_at += sizeof v;
    return v;
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

constexpr int kCircle[12][2] = {{5, 0},  {4, 3},   {3, 4},   {0, 5},  {-3, 4}, {-4, 3},
                                {-5, 0}, {-4, -3}, {-3, -4}, {0, -5}, {3, -4}, {4, -3}};

double TwiceArea(const varnelo::Vertex25D& a, const varnelo::Vertex25D& b, const varnelo::Vertex25D& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Twice the area of the convex hull of the vertices' positions (monotone chain).
double TwiceHullArea(const std::vector<varnelo::Vertex25D*>& vertices) {
  std::vector<const varnelo::Vertex25D*> p(vertices.begin(), vertices.end());
  std::sort(p.begin(), p.end(),
            [](const auto* a, const auto* b) { return a->x != b->x ? a->x < b->x : a->y < b->y; });
  p.erase(std::unique(p.begin(), p.end(),
                      [](const auto* a, const auto* b) { return varnelo::SamePosition(*a, *b); }),
          p.end());
  if (p.size() < 3) return 0.0;
  std::vector<const varnelo::Vertex25D*> hull;
  const auto chain = [&](auto begin, auto end) {
    const std::size_t base = hull.size();
    for (auto it = begin; it != end; ++it) {
      while (hull.size() >= base + 2 && varnelo::Orientation(*hull[hull.size() - 2], *hull.back(), **it) <= 0)
        hull.pop_back();
      hull.push_back(*it);
    }
    hull.pop_back();
  };
  chain(p.begin(), p.end());
  chain(p.rbegin(), p.rend());
  double area = 0.0;
  for (std::size_t i = 1; i + 1 < hull.size(); ++i) area += TwiceArea(*hull[0], *hull[i], *hull[i + 1]);
  return area;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  if (!in.Has(1)) return 0;
  const std::uint8_t header = in.Byte();
  const bool weld = (header & 1) != 0;
  static constexpr double kTolerances[] = {0.001, 0.0, 1.0, 1e-300};
  const double tolerance = kTolerances[(header >> 1) & 3];
  const double scale = std::ldexp(1.0, ((header >> 3) & 31) - 16);  // 2^-16 .. 2^15

  bool exact = true;  // small-integer points only
  varnelo::PointList points;
  const auto add = [&](double x, double y, double z) {
    if (points.size() < kMaxPoints) points.push_back(std::make_unique<Point25D>(Point25D{x, y, z}));
  };
  while (in.Has(1) && points.size() < kMaxPoints) {
    const int tag = in.Byte() % 5;
    if (tag == 0 && in.Has(24)) {
      const double x = in.Double(), y = in.Double(), z = in.Double();
      add(x, y, z);
      exact = false;
    } else if (tag == 1 && in.Has(3)) {
      const auto x = static_cast<std::int8_t>(in.Byte()), y = static_cast<std::int8_t>(in.Byte()),
                 z = static_cast<std::int8_t>(in.Byte());
      add(x * scale, y * scale, z * scale);
    } else if (tag == 2 && in.Has(1) && !points.empty()) {
      const Point25D copy = *points[in.Byte() % points.size()];
      add(copy.x, copy.y, copy.z);
    } else if (tag == 3 && in.Has(1)) {
      const int* c = kCircle[in.Byte() % 12];
      add(c[0] * scale, c[1] * scale, 1.0);
    } else if (tag == 4 && in.Has(4)) {
      const auto x0 = static_cast<std::int8_t>(in.Byte()), y0 = static_cast<std::int8_t>(in.Byte());
      const int dx = in.Byte() % 7 - 3, dy = in.Byte() % 7 - 3;
      for (int k = 0; k < 16; ++k) add((x0 + k * dx) * scale, (y0 + k * dy) * scale, k);
    } else {
      break;
    }
  }

  varnelo::Mesh25D mesh;
  varnelo::WeldPoints(mesh, tolerance, points, weld);

  // The grid's resolution follows the extents so that a run stays small; extents that
  // leave no room for such a grid (non-finite, empty, below the spacing of doubles there)
  // make no grid.
  const double spanX = mesh.m_maxX - mesh.m_minX, spanY = mesh.m_maxY - mesh.m_minY;
  const double span = std::fmax(spanX, spanY);
  double resolution = span / std::sqrt(kMaxGridNodes);
  bool grid = std::isfinite(span) && span > 0.0 && std::isfinite(resolution) && resolution > 0.0;
  if (grid) {
    // Every step must move x and y forward, and the grid must stay small.
    const double biggest = std::fmax(std::fmax(std::fabs(mesh.m_minX), std::fabs(mesh.m_maxX)),
                                     std::fmax(std::fabs(mesh.m_minY), std::fabs(mesh.m_maxY)));
    grid = biggest + resolution != biggest && resolution >= biggest * 1e-12 &&
           (spanX / resolution + 2.0) * (spanY / resolution + 2.0) <= 4.0 * kMaxGridNodes;
  }

  const std::size_t welded = mesh.m_vertices.size();
  const double hullArea = exact ? TwiceHullArea(mesh.m_vertices) : 0.0;
  varnelo::NullProgressReporter progress;
  const std::unique_ptr<varnelo::TinBuilder> builder =
      varnelo::BuildTin(mesh, progress, static_cast<std::uint32_t>(size));
  // The history leaves no gap: a point halfway between two inserted vertices, strictly
  // inside the enclosing triangle, lies in a current face. The orientation test is exact
  // while its products neither overflow nor underflow: for coordinates of magnitude 1e-100
  // to 1e100 (or 0).
  const bool moderate = std::all_of(mesh.m_vertices.begin(), mesh.m_vertices.end(), [](const auto* v) {
    const auto fits = [](double c) { return c == 0.0 || (std::fabs(c) >= 1e-100 && std::fabs(c) <= 1e100); };
    return fits(v->x) && fits(v->y);
  });
  const varnelo::Vertex25D &e0 = *mesh.m_vertices[0], &e1 = *mesh.m_vertices[1], &e2 = *mesh.m_vertices[2];
  for (std::size_t i = 4; moderate && i < mesh.m_vertices.size(); ++i) {
    const varnelo::Vertex25D &a = *mesh.m_vertices[i - 1], &b = *mesh.m_vertices[i];
    const varnelo::Vertex25D mid{a.x + (b.x - a.x) * 0.5, a.y + (b.y - a.y) * 0.5, 0.0};
    if (varnelo::Orientation(e0, e1, mid) <= 0 || varnelo::Orientation(e1, e2, mid) <= 0 ||
        varnelo::Orientation(e2, e0, mid) <= 0)
      continue;
    if (builder->Hierarchy().LocateExactly(mid.x, mid.y) == nullptr) {
      std::fprintf(stderr, "a point between two vertices is in no face\n");
      std::abort();
    }
  }
  varnelo::GridResults gridResults;
  if (grid) {
    varnelo::GridRequest request;
    request.invertZ = (header & 0x80) != 0;
    request.resolution = resolution;
    varnelo::CreateGrid(mesh, builder->Hierarchy(), request, gridResults, progress);
  }
  varnelo::CleanupTin(mesh, builder->Hierarchy(), progress);

  const std::string problem = varnelo::testing::MeshProblem(mesh, varnelo::testing::Orientation::AllowFlat);
  if (!problem.empty()) {
    std::fprintf(stderr, "mesh invariant broken: %s (%zu points, %zu vertices, %zu faces)\n", problem.c_str(),
                 points.size(), mesh.m_vertices.size(), mesh.m_faces.size());
    std::abort();
  }
  if (exact && mesh.m_vertices.size() != welded) {
    std::fprintf(stderr, "%zu of %zu vertices lost\n", welded - mesh.m_vertices.size(), welded);
    std::abort();
  }
  if (exact) {
    double area = 0.0;
    for (const varnelo::Face25D* f : mesh.m_faces) area += TwiceArea(*f->m_v[0], *f->m_v[1], *f->m_v[2]);
    if (area != hullArea) {
      std::fprintf(stderr, "faces cover %.17g of the hull's %.17g (twice the areas)\n", area, hullArea);
      std::abort();
    }
  }
  if (mesh.m_vertices.size() > points.size()) {
    std::fprintf(stderr, "more vertices than points\n");
    std::abort();
  }
  for (const auto& p : gridResults.points) {
    if (!std::isfinite(p->x) || !std::isfinite(p->y)) {
      std::fprintf(stderr, "non-finite grid node\n");
      std::abort();
    }
  }
  return 0;
}
