/*
 * Runs RunCreate on small workspaces and checks what it leaves there: the welded count, the TIN,
 * the extents, the grid points and the breakline counts. After a first check of what counts as
 * loaded input, the tests fill a Workspace, set its parameters, run with a fixed seed and read the
 * results from the same workspace. Row and column counts go in by reference and change only when a
 * grid is made. Old results are planted before some runs, because a run has to replace them and
 * not add to them.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "processing/GridCorners.h"
#include "support/ProgressReporter.h"
#include "tests/common/ProgressRecorder.h"
#include "tests/workspace/WorkspaceFixtures.h"
#include "workspace/CreateAction.h"
#include "workspace/DialogTexts.h"

namespace varnelo {
namespace {

using testing::BarRecorder;

void AddPoint(Workspace& ws, double x, double y, double z) {
  ws.m_points.push_back(std::make_unique<Point25D>(Point25D{x, y, z}));
}

// A 4 x 4 square with its centre; one corner loaded twice and one polyline point on a
// loaded point, so welding leaves 6 of 8 offered points.
void LoadSquare(Workspace& ws) {
  AddPoint(ws, 0, 0, 1);
  AddPoint(ws, 4, 0, 2);
  AddPoint(ws, 4, 4, 3);
  AddPoint(ws, 0, 4, 4);
  AddPoint(ws, 4, 4.0002, 9);
  auto polyline = std::make_unique<Polyline25D>();
  polyline->m_vertices = {{2, 2, 5}, {0, 0, 8}, {2, 3, 6}};
  ws.m_polylines.push_back(std::move(polyline));
}

TEST(CreateAction, InputLoaded) {
  Workspace ws;
  EXPECT_FALSE(IsInputLoaded(ws));
  ws.m_polylines.push_back(std::make_unique<Polyline25D>());
  EXPECT_TRUE(IsInputLoaded(ws));  // an empty polyline is loaded data too
  Workspace points;
  AddPoint(points, 1, 1, 1);
  EXPECT_TRUE(IsInputLoaded(points));
}

TEST(CreateAction, WeldsFirstThenBuildsFromAFreshMesh) {
  Workspace ws;
  LoadSquare(ws);
  // The old grid point, the far vertex and the low minimum would show in the counts and extents
  // below if the run kept them. Extents that were only widened to the new points would stay at
  // -1000.
  ws.m_gridPoints.push_back(std::make_unique<Point25D>(Point25D{9, 9, 9}));
  ws.m_mesh.AddVertex(100, 100, 100);
  ws.m_mesh.m_minX = -1000;
  std::int32_t rows = 7, columns = 9;
  BarRecorder progress;

  const std::int32_t welded = RunCreate(ws, rows, columns, progress, 1u).value();

  ASSERT_GE(progress.statuses.size(), 3u);
  EXPECT_EQ(progress.statuses[0], "Welding Points...");
  EXPECT_EQ(progress.statuses[1], "Welding Polyline Points...");
  EXPECT_EQ(welded, 6);
  EXPECT_EQ(ws.m_mesh.m_vertices.size(), 6u);
  // At most 2*6 - 4 - 2 for 6 points with 4 on the hull; the removal of the enclosing
  // triangle may take a face along the hull with it.
  const auto faces = static_cast<std::int32_t>(ws.m_mesh.m_faces.size());
  EXPECT_GE(faces, 4);
  EXPECT_LE(faces, 6);
  EXPECT_TRUE(ws.m_gridPoints.empty());
  EXPECT_EQ(rows, 7);  // no grid step: the dialog's counts stay
  EXPECT_EQ(columns, 9);
  // The extents are those of the six welded vertices. A maximum height of 6 shows that the point
  // loaded first at a place wins: the 9 at (4, 4.0002) and the polyline's 8 at (0, 0) are gone.
  EXPECT_EQ(ws.m_mesh.m_minX, 0);
  EXPECT_EQ(ws.m_mesh.m_maxY, 4);
  EXPECT_EQ(ws.m_mesh.m_minZ, 1);
  EXPECT_EQ(ws.m_mesh.m_maxZ, 6);
  EXPECT_EQ(
      CreateCountsText(InputPointCount(ws), ws, rows, columns),
      "Total Points:\n  Original: 8\n  Welded: 6\n-------------------\nTIN:\n  Vertexes: 6\n  Triangles: " +
          std::to_string(faces) + "\n-------------------\nGrid:\n  Rows: 7\n  Columns: 9\n  Total Points: 0");
  EXPECT_EQ(CreateExtentsText(ws.m_mesh),
            "Extents:\n  Lower Left:\n    X: 0.00\n    Y: 0.00\n  Upper Right:\n    X: 4.00\n    Y: 4.00\n");
}

TEST(CreateAction, WeldFlagAndToleranceComeFromTheWorkspace) {
  Workspace ws;
  LoadSquare(ws);
  ws.m_weldPoints = false;
  std::int32_t rows = 0, columns = 0;
  NullProgressReporter progress;
  EXPECT_EQ(RunCreate(ws, rows, columns, progress, 1u), 8);

  ws.m_weldPoints = true;
  ws.m_weldTolerance = 0.0001;  // the two points near (4,4) are now apart
  // The gap of 0.0002 is now wider than the tolerance, while the polyline's (0, 0) still falls
  // exactly on a loaded point: 8 - 1 = 7.
  EXPECT_EQ(RunCreate(ws, rows, columns, progress, 1u), 7);
}

TEST(CreateAction, GridReplacesAllPointsCorners) {
  Workspace ws;
  LoadSquare(ws);
  ws.m_createGrid = true;
  ws.m_gridResolution = 1.0;
  std::int32_t rows = 0, columns = 0;
  NullProgressReporter progress;
  RunCreate(ws, rows, columns, progress, 1u);
  EXPECT_GT(rows, 0);
  EXPECT_GT(columns, 0);
  EXPECT_EQ(ws.m_gridPoints.size(), static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
  // Zero corners stand for all points; a run with a grid stores the corners it used in their
  // place.
  EXPECT_FALSE(IsAllPoints(ws.m_gridLowerLeft, ws.m_gridUpperRight));

  // A second run without a grid empties the grid points but keeps the dialog's counts.
  ws.m_createGrid = false;
  const std::int32_t previousRows = rows;
  RunCreate(ws, rows, columns, progress, 1u);
  EXPECT_TRUE(ws.m_gridPoints.empty());
  EXPECT_EQ(rows, previousRows);
}

TEST(CreateAction, BreaklineLayersConstrainTheTin) {
  struct Case {
    const char* name;
    std::vector<std::string> layers;
    bool constrained;  // the TIN has A-C instead of B-D
    // Empty when no layer is named; 0 when layers are named but no polyline lies on them.
    std::optional<std::int32_t> segments;
  };
  const Case cases[] = {
      {"none: the Delaunay diagonal", {}, false, std::nullopt},
      {"the kerb's layer", {"Kerb"}, true, 1},
      {"among others", {"Ditch", "Kerb"}, true, 1},
      {"case-sensitive: no polyline", {"kerb"}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    testing::LoadSquareWithKerb(ws);
    ws.m_breaklineLayers = c.layers;
    // A Create with breaklines before: its counts must not outlive the next Create.
    ws.m_breaklineCounts = ConstraintCounts{5, 5, 5, 1.0};
    std::int32_t rows = 0, columns = 0;
    NullProgressReporter progress;
    ASSERT_EQ(RunCreate(ws, rows, columns, progress, 3u), 4);
    ASSERT_EQ(ws.m_mesh.m_faces.size(), 2u);
    // Two triangles over four corners share one diagonal, so exactly one of these edges exists.
    // The circle through (0, 0), (10, 0) and (0, 10) has its centre at (5, 5) and a squared radius
    // of 50. The corner (10.2, 10.2) is at 2 * 5.2 * 5.2 = 54.08, outside it, so the Delaunay
    // choice is (10, 0) to (0, 10).
    EXPECT_EQ(testing::HasEdge(ws.m_mesh, 0, 0, 10.2, 10.2), c.constrained);
    EXPECT_EQ(testing::HasEdge(ws.m_mesh, 10, 0, 0, 10), !c.constrained);
    ASSERT_EQ(ws.m_breaklineCounts.has_value(), c.segments.has_value());
    if (!c.segments) continue;
    EXPECT_EQ(ws.m_breaklineCounts->segments, *c.segments);
    EXPECT_EQ(ws.m_breaklineCounts->crossings, 0);
    EXPECT_EQ(ws.m_breaklineCounts->failed, 0);
  }
}

TEST(CreateAction, SameSeedSameTin) {
  std::vector<std::array<std::int32_t, 3>> faces[2];
  for (auto& list : faces) {
    Workspace ws;
    // x repeats after 101 steps, and y has then moved by 88 or 15, give or take 1, so no two
    // points share a place.
    for (int i = 0; i < 200; ++i) AddPoint(ws, (i * 37) % 101, (i * 59) % 103 + 0.5 * (i % 3), i);
    std::int32_t rows = 0, columns = 0;
    NullProgressReporter progress;
    RunCreate(ws, rows, columns, progress, 12345u);
    // Faces are kept as vertex indexes: pointers would differ between the two runs and dangle once
    // the workspace is gone.
    for (const Face25D* f : ws.m_mesh.m_faces)
      list.push_back({f->m_v[0]->m_index, f->m_v[1]->m_index, f->m_v[2]->m_index});
  }
  EXPECT_FALSE(faces[0].empty());
  EXPECT_EQ(faces[0], faces[1]);
}

}  // namespace
}  // namespace varnelo
