/*
 * Runs Load Input Data on the main dialog against small files written to a scratch folder.
 * ScriptedPrompts supplies the paths and column orders, and each test then compares the recorded
 * messages with the contents of the dialog's workspace. Together the tests cover replacing earlier
 * input, keeping it on cancel or failure, partial reads, the choice of reader by filter, and the
 * question about column order.
 */
#include "app/Resources.h"
#include "app/UserPrompts.h"
#include "app/VRNDlg.h"
#include "tests/app/DialogFixtures.h"
#include "tests/app/GuiTest.h"

namespace varnelo {
namespace {

using test::DxfDrawing;
using test::DxfPoint;
using test::DxfPolyline;
using test::GuiTest;
using test::ScriptedPrompts;

// Three points and polylines of 4 and 3 vertices.
std::string SmallDrawing() {
  return DxfDrawing(DxfPoint(1, 2, 3) + DxfPoint(4, 5, 6) + DxfPoint(7, 8, 9) +
                    DxfPolyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 10.0, "CONTOURS") +
                    DxfPolyline({{5, 5}, {6, 6}, {7, 5}}, 11.0, "ORIGINAL"));
}

// Total Points counts polyline vertices, 4 + 3 = 7; the three single points are not part of it.
const char* const kSmallReport =
    "INPUT DATA SUCCESFULLY LOADED!\n\nPoints: 3\nPolylines: 2\n--------------------\nTotal Points: 7\n";

TEST_F(GuiTest, LoadReportsTheCountsAndReplacesTheInput) {
  testing::ScratchFolder dir;
  test::WriteFile(dir.Path("small.dxf"), SmallDrawing());
  test::WriteFile(dir.Path("points.dxf"), DxfDrawing(DxfPoint(1, 1, 1) + DxfPoint(2, 2, 2)));

  CVRNDlg dialog;
  // Stands for the result of an earlier Create. Loading replaces points and polylines but must
  // leave this grid point alone, which the last check confirms.
  dialog.m_workspace.m_gridPoints.push_back(std::make_unique<Point25D>(Point25D{9, 9, 9}));
  ScriptedPrompts prompts;
  // One answer for each of the three loads below: the same drawing twice, then one with points and
  // no polylines.
  prompts.m_answers = {dir.Path("small.dxf"), dir.Path("small.dxf"), dir.Path("points.dxf")};
  dialog.OnLoadInputData();
  dialog.OnLoadInputData();
  // Stops the test here if a load did not ask for a file, because the next lines index into the
  // requests.
  ASSERT_EQ(prompts.m_requests.size(), 2u);
  EXPECT_FALSE(prompts.m_requests[0].save);
  EXPECT_EQ(prompts.m_requests[0].filter, kLoadFilter);
  EXPECT_EQ(ToNameFilters(kLoadFilter).front(), "DXF Files (*.dxf) (*.dxf)");
  EXPECT_EQ(prompts.m_requests[0].defaultExtension, ".dxf");
  // The second load replaces, it does not add.
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{kSmallReport, kSmallReport}));
  for (const auto& message : prompts.m_messages) EXPECT_EQ(message.icon, MessageIcon::Information);
  EXPECT_EQ(dialog.m_workspace.m_points.size(), 3u);
  EXPECT_EQ(dialog.m_workspace.m_polylines.size(), 2u);
  EXPECT_EQ(dialog.m_workspace.m_polylines[1]->m_layer, "ORIGINAL");

  dialog.OnLoadInputData();
  EXPECT_EQ(
      prompts.m_messages.back().text,
      "INPUT DATA SUCCESFULLY LOADED!\n\nPoints: 2\nPolylines: 0\n--------------------\nTotal Points: 0\n");
  EXPECT_TRUE(dialog.m_workspace.m_polylines.empty());
  EXPECT_EQ(dialog.m_workspace.m_gridPoints.size(), 1u) << "results of an earlier Create stay";
}

TEST_F(GuiTest, LoadCancelledOrUnopenableKeepsTheEarlierInput) {
  testing::ScratchFolder dir;
  test::WriteFile(dir.Path("small.dxf"), SmallDrawing());
  CVRNDlg dialog;
  ScriptedPrompts prompts;
  // Four loads but three messages: the first reports success, the cancel is silent, and the
  // missing file and the folder path each give an error. The counts at the end are still those of
  // the first load.
  prompts.m_answers = {dir.Path("small.dxf"), std::nullopt, dir.Path("missing.dxf"), dir.Path().string()};
  for (int i = 0; i < 4; ++i) dialog.OnLoadInputData();
  EXPECT_EQ(prompts.Texts(),
            (std::vector<std::string>{kSmallReport, "Error opening file!", "Error opening file!"}));
  EXPECT_EQ(prompts.m_messages[1].icon, MessageIcon::Exclamation);
  EXPECT_EQ(dialog.m_workspace.m_points.size(), 3u);
  EXPECT_EQ(dialog.m_workspace.m_polylines.size(), 2u);
}

TEST_F(GuiTest, LoadWithAReaderErrorSaysSoAndKeepsWhatWasRead) {
  testing::ScratchFolder dir;
  // The third point's Y is no number: the point pass stops there.
  std::string broken = DxfPoint(1, 2, 3) + DxfPoint(4, 5, 6) + DxfPoint(7, 8, 9);
  // Replaces the group code line and the Y value of the third point, 4 + 8 = 12 characters.
  // Searching from the end finds the last such pair.
  broken.replace(broken.rfind(" 20\n8.000000"), 12, " 20\nabc");
  test::WriteFile(dir.Path("broken.dxf"), DxfDrawing(broken + DxfPolyline({{0, 0}, {1, 1}}, 1.0)));
  CVRNDlg dialog;
  ScriptedPrompts prompts;
  prompts.m_answers = {dir.Path("broken.dxf")};
  dialog.OnLoadInputData();
  ASSERT_EQ(prompts.m_messages.size(), 1u);
  const std::string& report = prompts.m_messages[0].text;
  EXPECT_EQ(prompts.m_messages[0].icon, MessageIcon::Exclamation);
  // A search limited to position 0 makes this a prefix test. The rest of the report is left open
  // here because the error text follows it.
  EXPECT_EQ(report.rfind("INPUT DATA LOADED WITH ERRORS!\n\nPoints: 2\n", 0), 0u) << report;
  const std::size_t total = report.find("--------------------\nTotal Points: ");
  ASSERT_NE(total, std::string::npos) << report;
  // The search starts at the totals line, so the error text has to come after the totals and not
  // just somewhere in the report.
  EXPECT_NE(report.find("Error reading point vertex!", total), std::string::npos) << report;
  EXPECT_EQ(dialog.m_workspace.m_points.size(), 2u);
}

// A drawing of one 3D face: the drawing reader reads nothing of it and says where to go;
// the second filter reads it.
TEST_F(GuiTest, LoadFilterChoosesTheCompleteReader) {
  testing::ScratchFolder dir;
  // Corners (0,0,1), (10,0,2), (0,10,3) and (0,10,3) again. The fourth repeats the third, which
  // makes the face a triangle, so the complete reader is expected to give a closed polyline of 3
  // vertices, not 4.
  const std::string face =
      "  0\n3DFACE\n  8\nFACES\n 10\n0\n 20\n0\n 30\n1\n 11\n10\n 21\n0\n 31\n2\n 12\n0\n 22\n10\n 32\n3\n"
      " 13\n0\n 23\n10\n 33\n3\n";
  test::WriteFile(dir.Path("faces.dxf"), DxfDrawing(face));
  CVRNDlg dialog;
  ScriptedPrompts prompts;
  prompts.m_answers = {dir.Path("faces.dxf"), dir.Path("faces.dxf")};
  // The same file is loaded twice and the filter index alone differs, so any difference in the
  // result comes from the choice of reader.
  prompts.m_filterIndexes = {0, kCompleteDxfFilterIndex};
  dialog.OnLoadInputData();
  ASSERT_EQ(prompts.m_messages.size(), 1u);
  EXPECT_EQ(prompts.m_messages[0].text.rfind("INPUT DATA SUCCESFULLY LOADED!\n\nPoints: 0\nPolylines: "
                                             "0\n--------------------\nTotal Points: 0\n",
                                             0),
            0u);
  // Reading nothing still counts as a successful load, so the hint about the complete reader is
  // what tells the user why the counts are zero. The second report must not carry it.
  EXPECT_NE(prompts.m_messages[0].text.find(kCompleteReaderHow), std::string::npos)
      << prompts.m_messages[0].text;

  dialog.OnLoadInputData();
  ASSERT_EQ(dialog.m_workspace.m_polylines.size(), 1u);
  EXPECT_TRUE(dialog.m_workspace.m_polylines[0]->m_closed);
  EXPECT_EQ(dialog.m_workspace.m_polylines[0]->m_vertices.size(), 3u);
  EXPECT_EQ(prompts.m_messages[1].text.find(kCompleteReaderHow), std::string::npos);
}

// Columns that say nothing of their order: the order is asked for, a refused answer asks
// again, and Cancel keeps the earlier input.
TEST_F(GuiTest, PointFileWithoutAKnownOrderAsksForIt) {
  testing::ScratchFolder dir;
  test::WriteFile(dir.Path("small.dxf"), SmallDrawing());
  test::WriteFile(dir.Path("shots.txt"), "1 5000000 500000 100 A\n2 5000000 500010 101 B\n");
  CVRNDlg dialog;
  ScriptedPrompts prompts;
  prompts.m_answers = {dir.Path("small.dxf"), dir.Path("shots.txt"), dir.Path("shots.txt")};
  // The first answer cancels the second load. The third load uses up the other two: PNEQD is
  // refused and asked again, then pnezd is accepted, in lower case.
  prompts.m_textAnswers = {std::nullopt, "PNEQD", "pnezd"};
  dialog.OnLoadInputData();
  dialog.OnLoadInputData();
  EXPECT_EQ(dialog.m_workspace.m_points.size(), 3u) << "a cancelled question keeps the earlier input";
  // The one message is the report of the first load; cancelling the column question adds none.
  EXPECT_EQ(prompts.m_messages.size(), 1u);

  dialog.OnLoadInputData();
  // One question from the cancelled load and two from the load that was asked again.
  ASSERT_EQ(prompts.m_textQuestions.size(), 3u);
  EXPECT_EQ(prompts.m_textQuestions[0],
            std::string("Line 1 has 5 columns and no header names them.\n\n") + kColumnOrderQuestion);
  // In order: the report on the drawing, the refusal of PNEQD, and the report on the point file.
  ASSERT_EQ(prompts.m_messages.size(), 3u);
  EXPECT_NE(prompts.m_messages[1].text.find("--columns"), std::string::npos) << prompts.m_messages[1].text;
  EXPECT_EQ(prompts.m_messages[2].text.rfind("INPUT DATA SUCCESFULLY LOADED!\n\nPoints: 2\n", 0), 0u);
  ASSERT_EQ(dialog.m_workspace.m_points.size(), 2u);
  // Under pnezd the second column is the northing and the third the easting, so the row "2 5000000
  // 500010 101 B" gives x = 500010 and y = 5000000.
  EXPECT_EQ(dialog.m_workspace.m_points[1]->x, 500010.0);
  EXPECT_EQ(dialog.m_workspace.m_points[1]->y, 5000000.0);
  EXPECT_EQ(dialog.m_workspace.m_polylines.size(), 0u);
}

}  // namespace
}  // namespace varnelo
