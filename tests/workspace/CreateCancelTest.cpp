#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "support/ProgressReporter.h"
#include "tests/common/ProgressRecorder.h"
#include "tests/common/RasterRead.h"
#include "tests/common/ScratchFolder.h"
#include "tests/workspace/WorkspaceFixtures.h"
#include "workspace/CreateAction.h"
#include "workspace/DialogTexts.h"
#include "workspace/GridRaster.h"

namespace varnelo {
namespace {

using testing::CancellingRecorder;
using testing::CreateState;
using testing::StateOf;

constexpr std::uint32_t kSeed = 9;

// A workspace after a Create run, with the parameters changed since, so that the next run
// would change every part of it: other vertices (a coarser weld), another grid, the corners
// back at "All Points" to be replaced by the extents, other grid counts.
void Prepare(Workspace& ws, std::int32_t& rows, std::int32_t& columns) {
  testing::LoadSurveyWithGrid(ws, 400);
  NullProgressReporter progress;
  ASSERT_TRUE(RunCreate(ws, rows, columns, progress, 5u));
  ws.m_weldTolerance = 2.0;
  ws.m_gridResolution = 7.0;
  ws.m_gridLowerLeft = {0.0, 0.0, 0.0};
  ws.m_gridUpperRight = {0.0, 0.0, 0.0};
}

// Each report of a run, and the moment before the first, tried as the one at which the user
// cancels: weld, TIN insertions, grid rows, cleanup.
TEST(CreateCancel, ACancelAtAnyReportLeavesTheWorkspaceAsBefore) {
  Workspace ws;
  std::int32_t rows = 0, columns = 0;
  Prepare(ws, rows, columns);
  const CreateState before = StateOf(ws, rows, columns);

  // The same run to its end on a twin workspace: its reports and its results.
  Workspace twin;
  std::int32_t twinRows = 0, twinColumns = 0;
  Prepare(twin, twinRows, twinColumns);
  CancellingRecorder whole;
  ASSERT_TRUE(RunCreate(twin, twinRows, twinColumns, whole, kSeed));
  const CreateState after = StateOf(twin, twinRows, twinColumns);
  EXPECT_NE(after.vertices, before.vertices);
  EXPECT_NE(after.faces, before.faces);
  EXPECT_NE(after.grid, before.grid);
  EXPECT_NE(after.corners, before.corners);
  EXPECT_NE(after.rows, before.rows);
  EXPECT_NE(after.gridSpacing, before.gridSpacing);
  const std::set<std::string> moments(whole.statusAt.begin(), whole.statusAt.end());
  for (const char* status : {kWeldingPolylinePointsStatus, "Creating TIN...", "Creating Grid...",
                             "Performing Cleanup...", "Arranging Face Indexes..."}) {
    EXPECT_EQ(moments.count(status), 1u) << "no report during " << status;
  }

  for (std::size_t k = 0; k <= whole.calls.size(); ++k) {
    SCOPED_TRACE("cancel after call " + std::to_string(k) +
                 (k > 0 ? " (" + whole.calls[k - 1] + " during " + whole.statusAt[k - 1] + ")" : ""));
    CancellingRecorder progress(k);
    EXPECT_FALSE(RunCreate(ws, rows, columns, progress, kSeed).has_value());
    EXPECT_TRUE(StateOf(ws, rows, columns) == before);
    // The run reported as the whole one did up to the cancel and stopped within a few
    // reports of it: at the next position, grid row or step.
    ASSERT_LE(progress.calls.size(), whole.calls.size());
    EXPECT_TRUE(std::equal(progress.calls.begin(), progress.calls.end(), whole.calls.begin()));
    EXPECT_LE(progress.calls.size(), k + 4);
  }

  // The cancelled runs left nothing behind: the next run gives what the twin's did.
  NullProgressReporter progress;
  ASSERT_TRUE(RunCreate(ws, rows, columns, progress, kSeed));
  EXPECT_TRUE(StateOf(ws, rows, columns) == after);
}

// With breakline layers the run has a constraint step more: a cancel anywhere still leaves
// the workspace, and the counts of the Create before, as they were.
TEST(CreateCancel, ACancelWithBreaklineLayersLeavesTheWorkspaceAsBefore) {
  Workspace ws;
  std::int32_t rows = 0, columns = 0;
  Prepare(ws, rows, columns);
  ASSERT_FALSE(ws.m_breaklineCounts.has_value());
  ws.m_polylines.front()->m_layer = "Kerb";
  ws.m_breaklineLayers = {"Kerb"};
  const CreateState before = StateOf(ws, rows, columns);

  Workspace twin;
  std::int32_t twinRows = 0, twinColumns = 0;
  Prepare(twin, twinRows, twinColumns);
  twin.m_polylines.front()->m_layer = "Kerb";
  twin.m_breaklineLayers = {"Kerb"};
  CancellingRecorder whole;
  ASSERT_TRUE(RunCreate(twin, twinRows, twinColumns, whole, kSeed));
  ASSERT_TRUE(twin.m_breaklineCounts.has_value());
  EXPECT_GT(twin.m_breaklineCounts->segments, 0);

  for (std::size_t k = 0; k <= whole.calls.size(); ++k) {
    SCOPED_TRACE("cancel after call " + std::to_string(k));
    CancellingRecorder progress(k);
    EXPECT_FALSE(RunCreate(ws, rows, columns, progress, kSeed).has_value());
    EXPECT_TRUE(StateOf(ws, rows, columns) == before);
    EXPECT_FALSE(ws.m_breaklineCounts.has_value());
  }
  NullProgressReporter progress;
  ASSERT_TRUE(RunCreate(ws, rows, columns, progress, kSeed));
  EXPECT_TRUE(StateOf(ws, rows, columns) == StateOf(twin, twinRows, twinColumns));
  ASSERT_TRUE(ws.m_breaklineCounts.has_value());
  EXPECT_EQ(ws.m_breaklineCounts->segments, twin.m_breaklineCounts->segments);
}

// A raster written after a cancelled Create is the grid that was made: its cells, origin
// and NODATA, not the spacing and NODATA the cancelled run was asked for.
TEST(CreateCancel, RastersAfterACancelShowTheGridThatWasMade) {
  Workspace ws;
  std::int32_t rows = 0, columns = 0;
  Prepare(ws, rows, columns);  // a 10 m grid made, 7 m asked for since
  ws.m_gridNoData = -9999.0;
  CancellingRecorder cancel(0);
  ASSERT_FALSE(RunCreate(ws, rows, columns, cancel, kSeed).has_value());
  ASSERT_EQ(ws.m_gridResolution, 7.0);

  std::vector<Vector3> nodes;
  for (const auto& p : ws.m_gridPoints) nodes.push_back({p->x, p->y, p->z});
  ASSERT_GT(nodes.size(), 100u);
  int perRow = 0;
  while (nodes[static_cast<std::size_t>(perRow)].y == nodes.front().y) ++perRow;
  ASSERT_EQ(nodes[1].x - nodes[0].x, 10.0);
  testing::ScratchFolder folder;
  for (const RasterFormat format : {RasterFormat::GeoTiff, RasterFormat::EsriAscii}) {
    SCOPED_TRACE(RasterExtension(format));
    const std::string path = folder / (std::string("grid") + RasterExtension(format));
    ASSERT_EQ(SaveGridRaster(ws, path, format), "");
    const testing::ReadRaster raster = testing::OpenRaster(path);
    ASSERT_TRUE(raster.opened);
    EXPECT_EQ(raster.transform[1], 10.0);
    EXPECT_EQ(raster.transform[5], -10.0);
    EXPECT_NEAR(raster.transform[0], nodes.front().x - 5.0, 1e-6);
    EXPECT_NEAR(raster.transform[3], nodes.back().y + 5.0, 1e-6);
    EXPECT_FALSE(raster.noData.has_value()) << "the grid was made without NODATA";
    testing::ExpectRasterHoldsNodes(raster, nodes, perRow, 1e-6, 1e-6);
  }
}

TEST(CreateCancel, AProgressThatNeverCancelsGivesTheRunOfOneThatCannot) {
  Workspace silent, asked;
  std::int32_t silentRows = 0, silentColumns = 0, askedRows = 0, askedColumns = 0;
  Prepare(silent, silentRows, silentColumns);
  Prepare(asked, askedRows, askedColumns);
  NullProgressReporter null;
  CancellingRecorder never;
  EXPECT_EQ(RunCreate(silent, silentRows, silentColumns, null, kSeed),
            RunCreate(asked, askedRows, askedColumns, never, kSeed));
  EXPECT_TRUE(StateOf(silent, silentRows, silentColumns) == StateOf(asked, askedRows, askedColumns));
  EXPECT_FALSE(never.calls.empty());
}

}  // namespace
}  // namespace varnelo
