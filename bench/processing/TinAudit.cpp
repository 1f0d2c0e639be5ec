// Checks a TIN build on a real drawing and prints what a surveyor would call wrong with it:
// vertices lost, faces folded or flat, faces missing against the count of a triangulation
// of the convex hull, and grid nodes inside the hull whose height is not the height of the
// final face that holds them.
//
//   tin_audit INPUT.dxf [--seed N] [--resolution R] [--no-weld]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "geometry/Orientation.h"
#include "support/ProgressReporter.h"
#include "workspace/CreateAction.h"
#include "workspace/LoadAction.h"
#include "workspace/Workspace.h"

namespace {

using varnelo::Orientation;
using varnelo::PlanarPoint;

// Builds the hull as two monotone chains, counterclockwise from the leftmost point. Points lying
// along a hull edge stay in the result, because only a strict clockwise turn removes a point. The
// face count formula in main needs them counted.
std::vector<PlanarPoint> Hull(std::vector<PlanarPoint> p) {
  std::sort(p.begin(), p.end(),
            [](PlanarPoint a, PlanarPoint b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  // unique only drops neighbours, so it relies on the sort above. A repeated position would give
  // an orientation of 0, survive the turn test and inflate the hull count.
  p.erase(
      std::unique(p.begin(), p.end(), [](PlanarPoint a, PlanarPoint b) { return a.x == b.x && a.y == b.y; }),
      p.end());
  if (p.size() < 3) return p;
  std::vector<PlanarPoint> h;
  auto chain = [&](auto begin, auto end) {
    // Marks where this chain starts, so the second chain can't pop points the first one settled.
    const std::size_t base = h.size();
    for (auto it = begin; it != end; ++it) {
      while (h.size() >= base + 2 && Orientation(h[h.size() - 2], h.back(), *it) < 0) h.pop_back();
      h.push_back(*it);
    }
    // The last point of one chain is the first of the other, so each chain drops its own end. The
    // corners (0,0), (0,1), (1,0), (1,1) leave (0,0), (1,0) from the first pass and (1,1), (0,1)
    // from the second.
    h.pop_back();
  };
  chain(p.begin(), p.end());
  chain(p.rbegin(), p.rend());
  return h;
}

// Needs the counterclockwise order Hull gives. A point on the boundary counts as inside, and each
// call may walk the whole hull.
bool InsideHull(const std::vector<PlanarPoint>& hull, PlanarPoint q) {
  for (std::size_t i = 0; i < hull.size(); ++i) {
    if (Orientation(hull[i], hull[(i + 1) % hull.size()], q) < 0) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tin_audit INPUT.dxf [--seed N] [--resolution R] [--no-weld]\n");
    return 2;
  }
  std::uint32_t seed = 1;
  double resolution = 0.0;
  bool weld = true;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--no-weld") {
      weld = false;
      continue;
    }
    // An option in last place has no value to read, so parsing stops before argv[++i] could run
    // past the arguments.
    if (i + 1 == argc) break;
    if (option == "--seed") seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    if (option == "--resolution") resolution = std::strtod(argv[++i], nullptr);
  }
  varnelo::Workspace ws;
  ws.m_weldPoints = weld;
  varnelo::LoadInputData(ws, argv[1]);
  ws.m_createGrid = resolution > 0.0;
  ws.m_gridResolution = resolution > 0.0 ? resolution : 2.0;
  // The hull of the input's distinct positions: a point the build drops still counts there.
  std::vector<PlanarPoint> positions;
  for (const auto& p : ws.m_points) positions.push_back({p->x, p->y});
  for (const auto& line : ws.m_polylines) {
    for (const varnelo::Vector3& v : line->m_vertices) positions.push_back({v.x, v.y});
  }
  const std::vector<PlanarPoint> hull = Hull(positions);
  std::int32_t rows = 0, columns = 0;
  varnelo::NullProgressReporter progress;
  const std::int32_t welded = *varnelo::RunCreate(ws, rows, columns, progress, seed);  // never cancelled
  const varnelo::Mesh25D& mesh = ws.m_mesh;

  std::size_t clockwise = 0, flat = 0;
  double area = 0.0;
  for (const varnelo::Face25D* f : mesh.m_faces) {
    const auto &a = *f->m_v[0], &b = *f->m_v[1], &c = *f->m_v[2];
    const int turn = Orientation(a, b, c);
    // Faces with two corners at one position also have a turn of 0; they are left out of the flat
    // count.
    const bool distinct =
        !varnelo::SamePosition(a, b) && !varnelo::SamePosition(b, c) && !varnelo::SamePosition(c, a);
    if (turn < 0) ++clockwise;
    if (turn == 0 && distinct) ++flat;
    // The area is signed: a clockwise face subtracts, so folds can pull face_area away from
    // hull_area.
    area += 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
  }
  double hullArea = 0.0;
  for (std::size_t i = 0; i < hull.size(); ++i) {
    const PlanarPoint p = hull[i], q = hull[(i + 1) % hull.size()];
    // Fan of triangles from hull[0]. Taking differences from that corner first keeps the products
    // small, which saves precision at coordinates in the millions.
    hullArea += 0.5 * ((p.x - hull[0].x) * (q.y - hull[0].y) - (p.y - hull[0].y) * (q.x - hull[0].x));
  }
  const long n = static_cast<long>(mesh.m_vertices.size());
  const long h = static_cast<long>(hull.size());

  // Grid nodes inside the hull against the final face that holds them, found through a
  // bucket index of the faces' bounding boxes.
  std::size_t inside = 0, uncovered = 0, off = 0;
  double worst = 0.0;
  if (!ws.m_gridPoints.empty() && !mesh.m_faces.empty()) {
    // Four grid steps to a bucket, with the step taken as at least 1: resolution 10 gives 40,
    // resolution 0.5 gives 4.
    const double cell = std::max(resolution, 1.0) * 4.0;
    const double x0 = mesh.m_minX, y0 = mesh.m_minY;
    // The extra column holds the maximum itself: a width of 100 with cell 40 gives 3 columns, and
    // x0 + 100 falls in index 2.
    const auto cols = static_cast<std::size_t>((mesh.m_maxX - x0) / cell) + 1;
    const auto rowsB = static_cast<std::size_t>((mesh.m_maxY - y0) / cell) + 1;
    std::vector<std::vector<const varnelo::Face25D*>> buckets(cols * rowsB);
    for (const varnelo::Face25D* f : mesh.m_faces) {
      double lx = f->m_v[0]->x, hx = lx, ly = f->m_v[0]->y, hy = ly;
      for (const auto* v : f->m_v) {
        lx = std::min(lx, v->x), hx = std::max(hx, v->x), ly = std::min(ly, v->y), hy = std::max(hy, v->y);
      }
      // A face goes into every bucket its box touches, so a node needs to search just one. The
      // indexes aren't clamped, so the mesh extents must enclose every face corner.
      for (auto j = static_cast<std::size_t>((ly - y0) / cell);
           j <= static_cast<std::size_t>((hy - y0) / cell); ++j)
        for (auto i = static_cast<std::size_t>((lx - x0) / cell);
             i <= static_cast<std::size_t>((hx - x0) / cell); ++i)
          buckets[j * cols + i].push_back(f);
    }
    for (const auto& node : ws.m_gridPoints) {
      const PlanarPoint q{node->x, node->y};
      // The lower bounds must be tested before the casts below, since converting a negative
      // quotient to size_t is undefined.
      if (q.x < x0 || q.y < y0 || !InsideHull(hull, q)) continue;
      ++inside;
      const auto i = static_cast<std::size_t>((q.x - x0) / cell),
                 j = static_cast<std::size_t>((q.y - y0) / cell);
      const varnelo::Face25D* holder = nullptr;
      for (const varnelo::Face25D* f : buckets[std::min(j, rowsB - 1) * cols + std::min(i, cols - 1)]) {
        const PlanarPoint a{f->m_v[0]->x, f->m_v[0]->y}, b{f->m_v[1]->x, f->m_v[1]->y},
            c{f->m_v[2]->x, f->m_v[2]->y};
        // Nodes on an edge or corner are accepted, and the first match wins. The last test
        // excludes flat faces, which would make the divisor d zero.
        if (Orientation(a, b, q) >= 0 && Orientation(b, c, q) >= 0 && Orientation(c, a, q) >= 0 &&
            Orientation(a, b, c) > 0) {
          holder = f;
          break;
        }
      }
      if (holder == nullptr) {
        ++uncovered;
        continue;
      }
      const auto &a = *holder->m_v[0], &b = *holder->m_v[1], &c = *holder->m_v[2];
      // d is twice the face's area; wb and wc are the weights of b and c. For a(0,0,10),
      // b(4,0,14), c(0,4,18) and q(1,1), d is 16, both weights are 0.25 and z is 13.
      const double d = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
      const double wb = ((q.x - a.x) * (c.y - a.y) - (q.y - a.y) * (c.x - a.x)) / d;
      const double wc = ((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x)) / d;
      double z = a.z + wb * (b.z - a.z) + wc * (c.z - a.z);
      // A height of exactly 0 is compared as the workspace's substitute, so the node is expected
      // to hold that value too.
      if (z == 0.0) z = ws.m_zeroZSubstitute;
      const double diff = std::fabs(z - node->z);
      if (diff > 1e-6) ++off;
      worst = std::max(worst, diff);
    }
  }
  // A full triangulation has 2n - 2 - h faces: a square with one point in its middle has n = 5, h
  // = 4 and so 4 faces.
  std::printf(
      "{\"welded\":%d,\"vertices\":%ld,\"dropped\":%ld,\"faces\":%zu,\"hull_vertices\":%ld,"
      "\"faces_expected\":%ld,\"clockwise\":%zu,\"flat\":%zu,\"face_area\":%.3f,\"hull_area\":%.3f,"
      "\"grid_nodes_in_hull\":%zu,\"grid_uncovered\":%zu,\"grid_off\":%zu,\"grid_worst\":%.6f}\n",
      welded, n, static_cast<long>(welded) - n, mesh.m_faces.size(), h, 2 * n - 2 - h, clockwise, flat, area,
      hullArea, inside, uncovered, off, worst);
  // The exit status is 0 whatever the counts say; a caller has to read the findings from the JSON
  // line.
  return 0;
}
