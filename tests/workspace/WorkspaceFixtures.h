#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "workspace/Workspace.h"

namespace varnelo::testing {

// Random survey points, every tenth one loaded twice, and a polyline across them: enough
// for a TIN file of several write buffers and for the build's second thread.
inline void LoadSurvey(Workspace& ws, int points) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> along(0.0, 1000.0);
  for (int i = 0; i < points; ++i) {
    const Point25D p{500000.0 + along(random), 5000000.0 + along(random), along(random) / 10.0};
    ws.m_points.push_back(std::make_unique<Point25D>(p));
    if (i % 10 == 0) ws.m_points.push_back(std::make_unique<Point25D>(p));
  }
  auto polyline = std::make_unique<Polyline25D>();
  for (int i = 0; i < 50; ++i)
    polyline->m_vertices.push_back({500000.0 + 20.0 * i, 5000000.0 + 7.0 * i, 1.0});
  ws.m_polylines.push_back(std::move(polyline));
}

// The survey with a grid of 10 m asked for: some 10,000 nodes.
inline void LoadSurveyWithGrid(Workspace& ws, int points) {
  LoadSurvey(ws, points);
  ws.m_createGrid = true;
  ws.m_gridResolution = 10.0;
}

// A square with one corner pushed out a little, so that the Delaunay diagonal is B-D; a
// polyline on layer "Kerb" runs along the other diagonal, A-C, over two of the points.
//   D ----- C
//   |    /  |
//   |  /    |
//   A ----- B
inline void LoadSquareWithKerb(Workspace& ws) {
  for (const Point25D& p :
       {Point25D{0, 0, 10}, Point25D{10, 0, 0}, Point25D{10.2, 10.2, 10}, Point25D{0, 10, 0}}) {
    ws.m_points.push_back(std::make_unique<Point25D>(p));
  }
  auto kerb = std::make_unique<Polyline25D>();
  kerb->m_vertices = {{0, 0, 10}, {10.2, 10.2, 10}};
  kerb->m_layer = "Kerb";
  ws.m_polylines.push_back(std::move(kerb));
}

// Whether a face of the mesh has corners at both positions.
inline bool HasEdge(const Mesh25D& mesh, double ax, double ay, double bx, double by) {
  for (const Face25D* f : mesh.m_faces) {
    int found = 0;
    for (const Vertex25D* v : f->m_v) {
      if ((v->x == ax && v->y == ay) || (v->x == bx && v->y == by)) ++found;
    }
    if (found == 2) return true;
  }
  return false;
}

// Everything a Create run may change, as plain values: the mesh (vertices, faces by corner
// index, edge count, extents), the grid points, the corners and the dialog's grid counts.
struct CreateState {
  std::vector<std::array<double, 3>> vertices;
  std::vector<std::array<std::int32_t, 3>> faces;
  std::size_t edges = 0;
  std::array<double, 6> extents{};
  std::vector<std::array<double, 3>> grid;
  std::array<double, 6> corners{};
  std::int32_t rows = 0;
  std::int32_t columns = 0;
  std::size_t points = 0;
  std::size_t polylines = 0;
  double gridSpacing = 0.0;  // how the grid points were sampled
  std::optional<double> gridNoData;

  bool operator==(const CreateState&) const = default;
};

inline CreateState StateOf(const Workspace& ws, std::int32_t rows, std::int32_t columns) {
  CreateState state;
  const Mesh25D& mesh = ws.m_mesh;
  for (const Vertex25D* v : mesh.m_vertices) state.vertices.push_back({v->x, v->y, v->z});
  for (const Face25D* f : mesh.m_faces)
    state.faces.push_back({f->m_v[0]->m_index, f->m_v[1]->m_index, f->m_v[2]->m_index});
  state.edges = mesh.m_edges.size();
  state.extents = {mesh.m_minX, mesh.m_minY, mesh.m_minZ, mesh.m_maxX, mesh.m_maxY, mesh.m_maxZ};
  for (const auto& p : ws.m_gridPoints) state.grid.push_back({p->x, p->y, p->z});
  state.corners = {ws.m_gridLowerLeft.x,  ws.m_gridLowerLeft.y,  ws.m_gridLowerLeft.z,
                   ws.m_gridUpperRight.x, ws.m_gridUpperRight.y, ws.m_gridUpperRight.z};
  state.rows = rows;
  state.columns = columns;
  state.points = ws.m_points.size();
  state.polylines = ws.m_polylines.size();
  state.gridSpacing = ws.m_gridSampling.resolution;
  state.gridNoData = ws.m_gridSampling.noData;
  return state;
}

}  // namespace varnelo::testing
