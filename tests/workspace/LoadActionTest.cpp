/*
 * Writes small input files to a scratch folder, loads them with LoadInputData and checks the
 * outcome, the workspace and the report. A DXF file with faulty entities still replaces the input
 * with what could be read, while another source that fails as a whole leaves the old input in
 * place, as does a file that cannot be opened. LoadReportText takes its counts from the workspace
 * and its errors from the outcome, so both must belong to the same load.
 */
#include "workspace/LoadAction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/ProgressRecorder.h"
#include "tests/dxf/DxfTestFiles.h"

namespace varnelo {
namespace {

using testdxf::Entities;
using testdxf::G;
using testdxf::LwPolyline;
using testdxf::Point;
using testing::ScratchFolder;

std::string ContourWith(int vertices) {
  std::vector<std::string> coordinates;
  for (int i = 0; i < vertices; ++i) coordinates.push_back(std::to_string(i));
  // Pointers are taken only once all the strings exist: a push_back that moved the strings could
  // leave earlier c_str() pointers dangling.
  std::vector<testdxf::XY> xy;
  for (const std::string& c : coordinates) xy.push_back({c.c_str(), c.c_str()});
  return LwPolyline("CONTOURS", xy, "100");
}

// 120 points and two polylines of 10 and 15 vertices.
std::string SurveyFixture() {
  std::string content;
  for (int i = 0; i < 120; ++i) {
    const std::string x = std::to_string(500000 + i);
    content += Point(x.c_str(), "5000000", "250.5");
  }
  return Entities(content + ContourWith(10) + ContourWith(15));
}

TEST(LoadAction, ReportsTheCountsOfASuccessfulLoad) {
  ScratchFolder dir;
  Workspace ws;
  const LoadOutcome outcome = LoadInputData(ws, dir.Write("survey.dxf", SurveyFixture()));
  EXPECT_TRUE(outcome.opened);
  EXPECT_TRUE(outcome.pointsOk);
  EXPECT_TRUE(outcome.polylinesOk);
  EXPECT_EQ(outcome.errorText, "");
  EXPECT_FALSE(LoadHadErrors(outcome));
  // "Total Points" counts polyline vertices only, 10 + 15 = 25, and leaves out the 120 single
  // points.
  EXPECT_EQ(LoadReportText(ws, outcome),
            "INPUT DATA SUCCESFULLY LOADED!\n\n"
            "Points: 120\n"
            "Polylines: 2\n"
            "--------------------\n"
            "Total Points: 25\n");
}

TEST(LoadAction, ErrorsKeepWhatWasReadAndFollowTheCounts) {
  ScratchFolder dir;
  Workspace ws;
  // The second point has no Z; the lightweight polyline after it is still read.
  const std::string dxf =
      Entities(Point("1", "1", "1") + G("0", "POINT") + G("100", "AcDbPoint") + G("10", "2") + G("20", "2") +
               LwPolyline("A", {{"1", "1"}, {"2", "2"}}) + G("100", "AcDbPolyline") + G("90", "x"));
  // The last group 90, a polyline's vertex count in DXF, holds "x" and causes the header error.
  // The complete point and the two-vertex polyline read before it stay.
  const LoadOutcome outcome = LoadInputData(ws, dir.Write("broken.dxf", dxf));
  EXPECT_TRUE(outcome.opened);
  EXPECT_FALSE(outcome.pointsOk);
  EXPECT_FALSE(outcome.polylinesOk);
  EXPECT_TRUE(LoadHadErrors(outcome));
  EXPECT_EQ(LoadReportText(ws, outcome),
            "INPUT DATA LOADED WITH ERRORS!\n\n"
            "Points: 1\n"
            "Polylines: 1\n"
            "--------------------\n"
            "Total Points: 2\n"
            "\n"
            "Error reading point vertex!\n"
            "Error reading polyline header!\n");
}

TEST(LoadAction, FileThatCannotBeOpenedLeavesTheWorkspaceAlone) {
  ScratchFolder dir;
  Workspace ws;
  ws.m_points.push_back(std::make_unique<Point25D>(Point25D{1, 2, 3}));
  ws.m_polylines.push_back(std::make_unique<Polyline25D>());
  const LoadOutcome outcome = LoadInputData(ws, dir.Path("missing.dxf"));
  EXPECT_FALSE(outcome.opened);
  // A file that was not opened does not count as a load with errors, so a caller has to look at
  // opened first.
  EXPECT_FALSE(LoadHadErrors(outcome));
  EXPECT_EQ(ws.m_points.size(), 1u);
  EXPECT_EQ(ws.m_polylines.size(), 1u);
  EXPECT_STREQ(kErrorOpeningFile, "Error opening file!");
}

TEST(LoadAction, LoadReplacesInputAndKeepsResults) {
  ScratchFolder dir;
  const std::string path = dir.Write("survey.dxf", SurveyFixture());
  Workspace ws;
  // Stands for the result of an earlier run, which loading new input must not remove.
  ws.m_gridPoints.push_back(std::make_unique<Point25D>(Point25D{7, 8, 9}));
  // The second round loads the same file again: the counts must stay at 120 and 2 instead of
  // doubling.
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    const LoadOutcome outcome = LoadInputData(ws, path);
    EXPECT_EQ(ws.m_points.size(), 120u);
    EXPECT_EQ(ws.m_polylines.size(), 2u);
    EXPECT_EQ(PointsInPolylines(ws.m_polylines), 25u);
    EXPECT_FALSE(LoadHadErrors(outcome));
  }
  // A file without usable entities still replaces the input data.
  LoadInputData(ws, dir.Write("empty.dxf", Entities(G("0", "LINE"))));
  EXPECT_TRUE(ws.m_points.empty());
  EXPECT_TRUE(ws.m_polylines.empty());
  ASSERT_EQ(ws.m_gridPoints.size(), 1u);
  EXPECT_EQ(ws.m_gridPoints[0]->z, 9.0);
}

TEST(LoadAction, OnlyPointsGiveZeroPolylinesAndTotal) {
  ScratchFolder dir;
  Workspace ws;
  const LoadOutcome outcome = LoadInputData(ws, dir.Write("points.dxf", Entities(Point("1", "2", "3"))));
  EXPECT_EQ(
      LoadReportText(ws, outcome),
      "INPUT DATA SUCCESFULLY LOADED!\n\nPoints: 1\nPolylines: 0\n--------------------\nTotal Points: 0\n");
}

// The bundled sample: 20 x 15 survey points, five contours, a traverse and a breakline.
TEST(LoadAction, BundledSample) {
  Workspace ws;
  const LoadOutcome outcome =
      LoadInputData(ws, std::string(VARNELO_SOURCE_DIR) + "/examples/survey-sample.dxf");
  ASSERT_TRUE(outcome.opened);
  EXPECT_FALSE(LoadHadErrors(outcome));
  EXPECT_EQ(ws.m_points.size(), 300u);
  // An ASSERT, because the lines below index up to element 6 and must not run on a shorter list.
  ASSERT_EQ(ws.m_polylines.size(), 7u);
  EXPECT_EQ(ws.m_polylines[0]->m_layer, "CONTOURS");
  EXPECT_EQ(ws.m_polylines[0]->m_vertices[0].z, 250.0);
  EXPECT_EQ(ws.m_polylines[2]->m_layer, "CONTOURS_INDEX");
  EXPECT_EQ(ws.m_polylines[5]->m_layer, "TRAVERSE");
  EXPECT_EQ(ws.m_polylines[5]->m_vertices[0].z, 0.0);
  EXPECT_EQ(ws.m_polylines[6]->m_layer, "BREAKLINES");
  EXPECT_EQ(ws.m_polylines[6]->m_vertices.size(), 9u);
  for (const auto& p : ws.m_points) {
    EXPECT_GE(p->x, 500000.0);
    EXPECT_LE(p->x, 500600.0);
    EXPECT_GE(p->y, 5000000.0);
    EXPECT_LE(p->y, 5000450.0);
    EXPECT_GT(p->z, 235.0);
    EXPECT_LT(p->z, 305.0);
  }
}

// Both reader passes as one job of twice the file's size, rising to its end, whatever the
// buffer; here the default buffer holds the whole file, one read per pass.
TEST(LoadAction, ProgressShowsBothPassesAsOneJob) {
  ScratchFolder dir;
  const std::string text = SurveyFixture();
  Workspace ws;
  testing::RecordedJob progress;
  const LoadOutcome outcome = LoadInputData(ws, dir.Write("survey.dxf", text), progress.get());
  EXPECT_TRUE(outcome.pointsOk && outcome.polylinesOk);
  EXPECT_EQ(ws.m_points.size(), 120u);
  const std::uint64_t size = text.size();
  // Each pair is a position and its total. The first pass ends at half of 2 * size and the second
  // at the full length; as the total is the same in both, the bar does not fall back between
  // passes.
  EXPECT_EQ(progress.bar.positions, testing::BarPositions({{size, 2 * size}, {2 * size, 2 * size}}));
  EXPECT_TRUE(progress.StartedOnce());
}

// Each source goes to its reader; one that cannot be read replaces nothing, and the report
// of one that could lists what it holds beyond the counts.
TEST(LoadAction, OtherSourcesLoadWholeOrNotAtAll) {
  ScratchFolder dir;
  Workspace ws;
  // Gives the workspace known contents, so that each failing source below can be seen to leave
  // them alone.
  ASSERT_TRUE(LoadInputData(ws, dir.Write("survey.dxf", SurveyFixture())).opened);
  ASSERT_EQ(ws.m_points.size(), 120u);

  struct Case {
    const char* name;
    std::string content;
    ImportOptions options;
    bool needsColumns;
  };
  // Only shots.txt asks for columns: it has four bare numbers per line and options that name no
  // order. shots.csv comes with the order PNE, so its missing Z is a plain failure and not a
  // question to the user.
  const Case failing[] = {
      {"cloud.laz", "anything", {}, false},
      {"cloud.las", "LASF but far too short", {}, false},
      {"shots.txt", "1 2 3 4\n5 6 7 8\n", {}, true},
      {"shots.csv", "1,2,3,4\n", ImportOptions{false, "PNE", {}}, false},  // no Z column
      {"lines.geojson", "{\"type\": \"Feature", {}, false},
  };
  for (const Case& c : failing) {
    SCOPED_TRACE(c.name);
    const LoadOutcome o = LoadInputData(ws, dir.Write(c.name, c.content), nullptr, c.options);
    // The file exists and opens; it is the content that cannot be read. This sets a failed read
    // apart from a missing file, where opened is false.
    EXPECT_TRUE(o.opened);
    EXPECT_TRUE(LoadFailed(o));
    EXPECT_FALSE(o.failure.empty());
    EXPECT_EQ(o.needsColumns, c.needsColumns);
    EXPECT_EQ(ws.m_points.size(), 120u) << "a failed read replaces nothing";
    EXPECT_EQ(ws.m_polylines.size(), 2u);
  }

  const LoadOutcome o = LoadInputData(ws, dir.Write("shots.xyz", "x y z\n1 2 3\nbad line\n4 5 6\n"));
  ASSERT_FALSE(LoadFailed(o)) << o.failure;
  EXPECT_TRUE(LoadHadErrors(o));
  EXPECT_EQ(o.source, SourceKind::kPointFile);
  EXPECT_EQ(ws.m_points.size(), 2u);
  // A successful load replaces both lists, so the old polylines go although a point file brings
  // none.
  EXPECT_TRUE(ws.m_polylines.empty());
  const std::string report = LoadReportText(ws, o);
  EXPECT_EQ(report.rfind("INPUT DATA LOADED WITH ERRORS!\n\nPoints: 2\nPolylines: 0\n--------------------\n"
                         "Total Points: 0\nLines not read: 1\n  line 3: ",
                         0),
            0u)
      << report;
}

// The report names at most kShownBadLines of the lines not read, and how many more there are.
TEST(LoadAction, ReportShowsTheFirstLinesNotRead) {
  ScratchFolder dir;
  std::string text = "1 2 3\n";
  for (int i = 0; i < 25; ++i) text += "x\n";
  Workspace ws;
  const LoadOutcome o = LoadInputData(ws, dir.Write("shots.pts", text));
  // The outcome keeps all 25 bad lines; only the report text shortens the list.
  ASSERT_EQ(o.report.badLines.size(), 25u);
  const std::string report = LoadReportText(ws, o);
  EXPECT_NE(report.find("Lines not read: 25\n  line 2: "), std::string::npos) << report;
  EXPECT_NE(report.find("  line 11: "), std::string::npos) << report;
  EXPECT_EQ(report.find("  line 12: "), std::string::npos) << report;
  EXPECT_NE(report.find("  (15 more)\n"), std::string::npos) << report;
}

}  // namespace
}  // namespace varnelo
