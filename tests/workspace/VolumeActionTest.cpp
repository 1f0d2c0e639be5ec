/*
 * Measures fill and cut between a workspace's TIN and a base, which is either a level or a second
 * drawing, and compares the figures with closed forms. BuildSlope loads a small sloping square and
 * runs RunCreate on it, since the measurement needs a finished TIN. The other tests cover the
 * failure texts, a cancelled run and the layout of the report.
 */
#include "workspace/VolumeAction.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/common/DxfText.h"
#include "tests/common/OutputFileSupport.h"
#include "tests/common/ProgressRecorder.h"
#include "tests/common/ScratchFolder.h"
#include "workspace/CreateAction.h"

namespace varnelo {
namespace {

using testing::DxfText;
using testing::ScratchFolder;

constexpr double kX0 = 500000.0, kY0 = 5000000.0;

// The plane z = (x - kX0) over a 10 m square at survey coordinates, triangulated.
void BuildSlope(Workspace& ws) {
  // Each height equals dx, so all five points lie on one plane and the volumes do not depend on
  // how the square is triangulated.
  for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}, {4.0, 6.0}})
    ws.m_points.push_back(std::make_unique<Point25D>(Point25D{kX0 + dx, kY0 + dy, dx}));
  std::int32_t rows = 0, columns = 0;
  NullProgressReporter progress;
  // A failed ASSERT leaves only this helper; the calling test runs on.
  ASSERT_TRUE(RunCreate(ws, rows, columns, progress, 1u));
  ASSERT_FALSE(ws.m_mesh.m_faces.empty());
}

// Closed forms over the square: against a level L, fill = 10 (10 - L)^2 / 2 and
// cut = 10 L^2 / 2; a flat base drawing at height 1 is the level 1.
TEST(VolumeAction, SlopeAgainstALevelAndAFlatDrawing) {
  Workspace ws;
  BuildSlope(ws);
  ScratchFolder folder;
  const std::string flat = folder / "flat.dxf";
  // The flat base reaches 5 m beyond the square on each side, so the whole 100 square metres are
  // measured.
  testing::WriteBytes(flat, DxfText()
                                .Point(kX0 - 5, kY0 - 5, 1)
                                .Point(kX0 + 15, kY0 - 5, 1)
                                .Point(kX0 + 15, kY0 + 15, 1)
                                .Point(kX0 - 5, kY0 + 15, 1)
                                .Text());
  struct Case {
    const char* name;
    VolumeRequest request;
    double level;
  };
  const Case cases[] = {{"level 2", {std::nullopt, 2.0, {}}, 2.0},
                        {"flat drawing at 1", {flat, 0.0, {}}, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NullProgressReporter progress;
    const VolumeOutcome outcome = MeasureWorkspaceVolumes(ws, c.request, progress, 1u);
    ASSERT_EQ(outcome.failure, "");
    ASSERT_FALSE(outcome.cancelled);
    const double l = c.level;
    // For level 2: fill 10 * 8 * 8 / 2 = 320 over 80 square metres, cut 10 * 2 * 2 / 2 = 20 over
    // 20.
    EXPECT_NEAR(outcome.figures.m_fill, 10 * (10 - l) * (10 - l) / 2, 1e-6);
    EXPECT_NEAR(outcome.figures.m_cut, 10 * l * l / 2, 1e-6);
    EXPECT_NEAR(outcome.figures.m_fillArea, 10 * (10 - l), 1e-6);
    EXPECT_NEAR(outcome.figures.m_cutArea, 10 * l, 1e-6);
    EXPECT_NEAR(outcome.figures.m_regionArea, 100, 1e-6);
  }
  // The workspace's own data and TIN are untouched by the base's load and build.
  EXPECT_EQ(ws.m_points.size(), 5u);
  EXPECT_EQ(ws.m_mesh.m_vertices.size(), 5u);
}

TEST(VolumeAction, WhatGivesNoFigures) {
  ScratchFolder folder;
  const std::string far = folder / "far.dxf";
  // A valid triangle near the origin, far from the square's survey coordinates, so the two share
  // no area.
  testing::WriteBytes(far, DxfText().Point(0, 0, 1).Point(10, 0, 1).Point(0, 10, 1).Text());
  const std::string pointless = folder / "pointless.dxf";
  testing::WriteBytes(pointless, DxfText().Text());
  Workspace built;
  BuildSlope(built);
  const Workspace empty;
  struct Case {
    const char* name;
    const Workspace& ws;
    std::optional<std::string> base;
    std::string failure;
  };
  const Case cases[] = {
      {"no TIN", empty, std::nullopt, kVolumeNoTinText},
      {"missing base", built, folder / "missing.dxf", "Error opening file!"},
      {"base without data", built, pointless, kVolumeNoBaseTinText},
      {"base elsewhere", built, far, kVolumeNoOverlapText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NullProgressReporter progress;
    const VolumeOutcome outcome = MeasureWorkspaceVolumes(c.ws, {c.base, 0.0, {}}, progress, 1u);
    EXPECT_FALSE(outcome.cancelled);
    // The expected text only has to occur within the failure message, which may say more.
    EXPECT_NE(outcome.failure.find(c.failure), std::string::npos) << outcome.failure;
  }
}

TEST(VolumeAction, CancelLeavesNoFigures) {
  Workspace ws;
  BuildSlope(ws);
  // With 0 the cancel comes before the first report.
  testing::CancellingRecorder progress(0);
  const VolumeOutcome outcome = MeasureWorkspaceVolumes(ws, {std::nullopt, 2.0, {}}, progress, 1u);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(outcome.figures.m_regionArea, 0.0);
}

TEST(VolumeAction, ReportText) {
  VolumeFigures v;
  v.m_fill = 320;
  // The net is worked out before rounding: 320 - 20.0004 = 299.9996, which prints as 300.000, just
  // as the cut prints as 20.000.
  v.m_cut = 20.0004;
  v.m_fillArea = 80;
  v.m_cutArea = 20;
  v.m_regionArea = 100;
  v.m_topArea3d = 141.4213562;
  EXPECT_EQ(VolumeReportText(v),
            "Fill: 320.000\nCut: 20.000\nNet: 300.000\nFill area: 80.000\nCut area: 20.000\n"
            "Region area: 100.000\nTop area 3D: 141.421\n");
}

}  // namespace
}  // namespace varnelo
