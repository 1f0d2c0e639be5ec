/*
 * Prepares input points for the TIN tests, loads them into a mesh, builds it in a chosen order and
 * computes the convex hull that results are checked against. The generators return plain point
 * lists, which LoadVertices turns into mesh vertices; BuildInOrder then needs those vertices still
 * in load order. HullCorners feeds BoundaryCount, whose result gives the expected number of faces.
 */
#include "tests/processing/TinTestSupport.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>

#include "geometry/Orientation.h"
#include "processing/Cleanup.h"
#include "processing/TinBuilder.h"

namespace varnelo::testing {

void LoadVertices(Mesh25D& mesh, const std::vector<InputVertex>& vertices) {
  for (const InputVertex& v : vertices) {
    mesh.AddVertex(v.x, v.y, v.z);
    // A vertex with a NaN or infinite x or y is still loaded, so the build has to deal with it,
    // but it must not stretch the extents.
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) continue;
    mesh.WidenExtents(v.x, v.y, v.z);
  }
}

// Takes indexes into the load order; a vertex whose index is absent from the order is never
// inserted. The hull and the copies are handled once all insertions are done, and cleanup reads
// the builder's hierarchy, so the builder must outlive it.
void BuildInOrder(Mesh25D& mesh, const std::vector<int>& order) {
  std::vector<Vertex25D*> loaded = std::move(mesh.m_vertices);
  // A moved-from vector has no guaranteed content, so it is emptied before the builder starts.
  mesh.m_vertices.clear();
  TinBuilder builder(mesh);
  for (int i : order) builder.Insert(loaded[static_cast<std::size_t>(i)]);
  builder.CoverHull();
  builder.AttachCopies();
  NullProgressReporter progress;
  CleanupTin(mesh, builder.Hierarchy(), progress);
}

std::vector<Corners> FaceCorners(const Mesh25D& mesh) {
  std::vector<Corners> out;
  for (const Face25D* f : mesh.m_faces)
    out.push_back({f->m_v[0]->m_index, f->m_v[1]->m_index, f->m_v[2]->m_index});
  return out;
}

std::vector<InputVertex> VertexList(const Mesh25D& mesh) {
  std::vector<InputVertex> out;
  for (const Vertex25D* v : mesh.m_vertices) out.push_back({v->x, v->y, v->z});
  return out;
}

std::string TopologyProblem(const Mesh25D& mesh, Orientation orientation) {
  return MeshProblem(mesh, orientation);
}

std::vector<InputVertex> RandomPoints(std::size_t count, std::uint32_t seed, double x0, double y0,
                                      double size) {
  std::mt19937_64 engine(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<InputVertex> out;
  for (std::size_t i = 0; i < count; ++i) {
    const double x = x0 + size * unit(engine);
    const double y = y0 + size * unit(engine);
    out.push_back({x, y, 100.0 * unit(engine)});
  }
  return out;
}

std::vector<InputVertex> Lattice(int columns, int rows, double spacing, double x0, double y0) {
  std::vector<InputVertex> out;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) out.push_back({x0 + c * spacing, y0 + r * spacing, 1.0 + r + c});
  }
  return out;
}

// Even indexes below onLines land on vertical lines, odd ones on horizontal lines, the rest
// anywhere. Repeated positions are skipped, so fewer points than requested may come back.
std::vector<InputVertex> ContourLike(std::size_t onLines, std::size_t scattered, std::uint32_t seed,
                                     double x0, double y0, double size, double spacing) {
  std::mt19937_64 engine(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Must be at least 1, as it is the divisor below: size 500 and spacing 10 give 50 lines, at 0 to
  // 490.
  const auto lines = static_cast<std::uint64_t>(size / spacing);
  const auto millimetres = [](double v) { return std::round(v * 1000.0) / 1000.0; };
  std::vector<InputVertex> out;
  std::set<std::pair<double, double>> taken;  // each position once
  for (std::size_t i = 0; i < onLines + scattered; ++i) {
    const double along = millimetres(size * unit(engine));
    const double line = spacing * static_cast<double>(engine() % lines);
    double x = along, y = along;
    if (i >= onLines) {
      y = millimetres(size * unit(engine));
    } else if (i % 2 == 0) {
      x = line;
    } else {
      y = line;
    }
    if (!taken.insert({x, y}).second) continue;
    out.push_back({x0 + x, y0 + y, 100.0 * unit(engine)});
  }
  return out;
}

// Walks round the hull counter-clockwise from the leftmost, then lowest, point, which is surely a
// corner. Needs at least two points.
std::vector<PlanarPoint> HullCorners(const std::vector<InputVertex>& points) {
  std::vector<PlanarPoint> p;
  for (const InputVertex& v : points) p.push_back({v.x, v.y});
  std::size_t start = 0;
  for (std::size_t i = 1; i < p.size(); ++i) {
    if (p[i].x < p[start].x || (p[i].x == p[start].x && p[i].y < p[start].y)) start = i;
  }
  std::vector<PlanarPoint> hull;
  std::size_t at = start;
  do {
    hull.push_back(p[at]);
    std::size_t next = at == 0 ? 1 : 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
      const int turn = varnelo::Orientation(p[at], p[next], p[i]);
      const auto far = [&](std::size_t k) { return std::hypot(p[k].x - p[at].x, p[k].y - p[at].y); };
      // Anything to the right of the current candidate replaces it; among collinear points the
      // farthest wins, which leaves out points in the middle of a side.
      if (turn < 0 || (turn == 0 && far(i) > far(next))) next = i;
    }
    at = next;
  } while (at != start && hull.size() <= p.size());
  return hull;
}

// Counts points on the sides as well as corners: a 5 x 4 lattice has 14, hence 2 * 20 - 2 - 14 =
// 24 faces.
std::size_t BoundaryCount(const std::vector<InputVertex>& points, const std::vector<PlanarPoint>& hull) {
  std::size_t count = 0;
  for (const InputVertex& v : points) {
    const PlanarPoint q{v.x, v.y};
    for (std::size_t i = 0; i < hull.size(); ++i) {
      const PlanarPoint a = hull[i], b = hull[(i + 1) % hull.size()];
      if (varnelo::Orientation(a, b, q) == 0 && std::min(a.x, b.x) <= q.x && q.x <= std::max(a.x, b.x) &&
          std::min(a.y, b.y) <= q.y && q.y <= std::max(a.y, b.y)) {
        ++count;
        // A corner lies on two sides but must count once.
        break;
      }
    }
  }
  return count;
}

}  // namespace varnelo::testing
