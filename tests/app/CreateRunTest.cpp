/*
 * Runs Create and Save from the dialog and checks what the user sees and what is left in the
 * workspace and on disk. RecordingCreateDlg hands the run a RecordingProgressDlg, which does the
 * real window's work and then logs each reporter call in the dialog's list. The tests compare that
 * log, the messages, the count and extent texts and the written files with values worked out from
 * a small lattice of points. An empty log also serves as proof that a refused Create started no
 * work.
 */
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "app/CreateDlg.h"
#include "app/Resources.h"
#include "tests/app/DialogFixtures.h"
#include "tests/app/GuiTest.h"

namespace varnelo {
namespace {

using test::Click;
using test::GuiTest;
using test::ScriptedPrompts;
using test::Shown;

// One reporter call as the test sees it, with the state of the windows at that moment.
struct Call {
  std::string what;
  // Taken at the moment of the call; a run has to keep the dialog disabled so that no second click
  // gets in.
  bool dialogEnabled;
  bool progressShown;
};

// Each override calls the base first and records afterwards, so the log and the checks on the
// label and the bar see the window as already updated. It keeps references to the dialog and to
// its list, so both must outlive the progress window.
class RecordingProgressDlg final : public CProgressDlg {
 public:
  RecordingProgressDlg(std::vector<Call>& calls, QWidget& dialog) : m_calls(calls), m_dialog(dialog) {}
  void SetStatusText(const char* text) override {
    CProgressDlg::SetStatusText(text);
    Record(std::string("status ") + text);
    EXPECT_EQ(m_statusText->text().toStdString(), text);
  }
  void SetProgressRange(int minimum, int maximum) override {
    CProgressDlg::SetProgressRange(minimum, maximum);
    Record("range " + std::to_string(minimum) + " " + std::to_string(maximum));
  }
  void SetProgressPos(int position) override {
    CProgressDlg::SetProgressPos(position);
    Record("pos " + std::to_string(position));
    EXPECT_EQ(m_progressBar->value(), position);
  }
  void PumpMessages() override {
    CProgressDlg::PumpMessages();
    Record("pump");
  }

 private:
  // isVisible() is asked of this progress window, isEnabled() of the dialog behind it.
  void Record(std::string what) { m_calls.push_back({std::move(what), m_dialog.isEnabled(), isVisible()}); }
  std::vector<Call>& m_calls;
  QWidget& m_dialog;
};

// Replaces only the creation of the progress window; the run itself is the dialog's own. The fixed
// seed keeps runs repeatable.
class RecordingCreateDlg final : public CCreateDlg {
 public:
  explicit RecordingCreateDlg(Workspace& ws) : CCreateDlg(ws) { m_seed = 7; }
  // Grows over all runs of the same dialog and is not cleared between them, so a test that
  // compares the whole log has to click Create once.
  std::vector<Call> m_calls;
  int m_progressWindows = 0;

 protected:
  std::unique_ptr<CProgressDlg> NewProgressDlg() override {
    // Counted separately from the calls, because a refused Create opens a window that never
    // receives one.
    ++m_progressWindows;
    return std::make_unique<RecordingProgressDlg>(m_calls, *this);
  }
};

// A 4 × 3 lattice of points 10 apart at heights 1 to 12, and one more point within the
// welding tolerance of the first.
void LoadLattice(Workspace& ws) {
  // x runs fastest, so (10, 0) gets height 2 and (0, 10) gets 5. The grid file test relies on this
  // numbering.
  double z = 1.0;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 4; ++i) {
      ws.m_points.push_back(std::make_unique<Point25D>(Point25D{10.0 * i, 10.0 * j, z++}));
    }
  }
  // It lies about 0.0007 from the first point, inside the default tolerance of 0.001, so 13 points
  // weld to 12. The height 99 would stand out in the output if this point replaced the first.
  ws.m_points.push_back(std::make_unique<Point25D>(Point25D{0.0005, 0.0005, 99.0}));
}

// Drops the window states, so that the order of calls can be compared as plain text and the states
// checked call by call.
std::vector<std::string> Whats(const std::vector<Call>& calls) {
  std::vector<std::string> whats;
  for (const Call& call : calls) whats.push_back(call.what);
  return whats;
}

// The insertion positions a work list of `total` entries reports, each followed by a pump.
std::vector<std::string> InsertionPositions(int total) {
  // For 12 entries the first pass gives 0, which equals the starting value and is not reported.
  // With 11 left, 100 - 91.67 is cut to 8, with 10 left to 16, and so on up to 91 with one left:
  // eleven positions and never 100. With more than 100 entries several share a percent, and only
  // the change is reported. A total of 0 gives an empty list without dividing.
  std::vector<std::string> calls;
  int last = 0;
  for (int remaining = total; remaining > 0; --remaining) {
    const int position = static_cast<int>(100.0 - static_cast<double>(remaining) / total * 100.0);
    if (position != last) {
      calls.push_back("pos " + std::to_string(position));
      calls.push_back("pump");
      last = position;
    }
  }
  return calls;
}

TEST_F(GuiTest, CreateRunReportsProgressInOrderAndShowsCountsAndExtents) {
  Workspace ws;
  LoadLattice(ws);
  ScriptedPrompts prompts;
  Shown<RecordingCreateDlg> dialog(ws);
  Click(*dialog, kIdCreateGrid);
  dialog->SetItemText(kIdGridResolution, "10");
  Click(*dialog, kIdCreate);

  EXPECT_TRUE(prompts.m_messages.empty());
  std::vector<std::string> expected = {"status Welding Points...", "status Welding Polyline Points...",
                                       "status Creating TIN...", "range 0 100"};
  // 12 and not 13, because welding comes first and the insertions work on the welded points.
  for (const std::string& call : InsertionPositions(12)) expected.push_back(call);
  // Two rows of three nodes: the second row is halfway.
  for (const char* call :
       {"status Creating Grid...", "range 0 100", "pos 0", "pos 50", "pump", "status Performing Cleanup...",
        "pos 0", "status Adding Leaves...", "status Removing Surroundign Vertexes...",
        "status Arranging Face Indexes...", "pos 100"}) {
    expected.push_back(call);
  }
  EXPECT_EQ(Whats(dialog->m_calls), expected);
  for (const Call& call : dialog->m_calls) {
    EXPECT_FALSE(call.dialogEnabled) << call.what;
    EXPECT_TRUE(call.progressShown) << call.what;
  }
  EXPECT_TRUE(dialog->isEnabled());
  // Window activation arrives through the event loop, so the test waits for up to a second instead
  // of asking at once.
  EXPECT_TRUE(QTest::qWaitForWindowActive(&*dialog, 1000)) << "the keyboard is back with the dialog";
  EXPECT_EQ(test::VisibleWindowTitles(), std::vector<std::string>{"Create TIN&Grid"})
      << "progress window gone";

  // Of the 12 lattice points 10 lie on the border, which gives 2 * 12 - 2 - 10 = 12 triangles. The
  // extents of 30 by 20 at resolution 10 give 3 columns and 2 rows, without nodes on the right and
  // upper edges.
  EXPECT_EQ(dialog->ItemText(kIdCountsText),
            "Total Points:\n  Original: 13\n  Welded: 12\n-------------------\nTIN:\n  Vertexes: 12\n"
            "  Triangles: 12\n-------------------\nGrid:\n  Rows: 2\n  Columns: 3\n  Total Points: 6");
  EXPECT_EQ(
      dialog->ItemText(kIdExtentsText),
      "Extents:\n  Lower Left:\n    X: 0.00\n    Y: 0.00\n  Upper Right:\n    X: 30.00\n    Y: 20.00\n");
  // The corners took the mesh extents; the edits keep "All Points" until the next refresh.
  EXPECT_EQ(ws.m_gridUpperRight.x, 30.0);
  EXPECT_EQ(dialog->ItemText(kIdLowerLeftX), "All Points");
  dialog->UpdateControls();
  EXPECT_EQ(dialog->ItemText(kIdUpperRightX), "30.00");
  EXPECT_EQ(dialog->ItemText(kIdUpperRightY), "20.00");
}

struct RejectedCase {
  const char* name;
  std::map<int, std::string> edits;
  std::string message;
  // What the edits hold once the workspace values are written back: typed text survives only where
  // it was stored before the refusal.
  std::map<int, std::string> shownAfter;
  bool createGrid = false;  // tick "Create Grid" first
};

TEST_F(GuiTest, CreateWithRejectedParametersShowsTheMessageOverTheProgressWindowAndRestoresTheEdits) {
  // In the first case the tolerance is refused, so the resolution 4 typed with it falls back to 2.
  // In the second the tolerance 0.5 was already stored and stays. The grids that are too large
  // have valid parameters, which are therefore all stored and come back in display format; between
  // the corners, 1e6 / 0.001 gives 1e9 columns by 1000 rows.
  const std::vector<RejectedCase> cases = {
      {"weld tolerance",
       {{kIdWeldTolerance, "0,5"}, {kIdGridResolution, "4"}},
       "Weld tolerance has to be greater than zero!",
       {{kIdWeldTolerance, "0.001"}, {kIdGridResolution, "2"}}},
      {"grid resolution",
       {{kIdWeldTolerance, "0.5"}, {kIdGridResolution, "-2"}},
       "Grid resolution has to be greater than zero!",
       {{kIdWeldTolerance, "0.5"}, {kIdGridResolution, "2"}}},
      {"corners",
       {{kIdLowerLeftX, "10"}, {kIdLowerLeftY, "10"}, {kIdUpperRightX, "10"}, {kIdUpperRightY, "20"}},
       "Grid corner points not correctly defined!",
       {{kIdLowerLeftX, "All Points"}, {kIdUpperRightY, "All Points"}}},
      // The lattice spans 30 x 20: 3e10 columns.
      {"grid too large over all points",
       {{kIdGridResolution, "1e-9"}},
       "Grid too large for the chosen resolution!",
       {{kIdGridResolution, "1e-09"}, {kIdLowerLeftX, "All Points"}},
       true},
      {"grid too large between the corners",
       {{kIdGridResolution, "0.001"},
        {kIdLowerLeftX, "0"},
        {kIdLowerLeftY, "0"},
        {kIdUpperRightX, "1e6"},
        {kIdUpperRightY, "1"}},
       "Grid too large for the chosen resolution!",
       {{kIdGridResolution, "0.001"}, {kIdUpperRightX, "1000000.00"}},
       true},
  };
  for (const RejectedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    LoadLattice(ws);
    ScriptedPrompts prompts;
    Shown<RecordingCreateDlg> dialog(ws);
    if (c.createGrid) Click(*dialog, kIdCreateGrid);
    for (const auto& [id, text] : c.edits) dialog->SetItemText(id, text);
    Click(*dialog, kIdCreate);
    // An ASSERT, since the lines below index the first message.
    ASSERT_EQ(prompts.m_messages.size(), 1u);
    EXPECT_EQ(prompts.m_messages[0].text, c.message);
    EXPECT_EQ(prompts.m_messages[0].icon, MessageIcon::Exclamation);
    // The titles were noted while the message was up; by now the progress window is closed, as the
    // title check further down shows.
    const auto& open = prompts.m_messages[0].openWindows;
    EXPECT_NE(std::find(open.begin(), open.end(), "Progress"), open.end()) << "the progress window is up";
    EXPECT_EQ(dialog->m_progressWindows, 1);
    EXPECT_TRUE(dialog->m_calls.empty()) << "nothing ran";
    EXPECT_TRUE(QTest::qWaitForWindowActive(&*dialog, 1000));
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_EQ(test::VisibleWindowTitles(), std::vector<std::string>{"Create TIN&Grid"});
    for (const auto& [id, text] : c.shownAfter) EXPECT_EQ(dialog->ItemText(id), text) << id;
    // The mesh is empty even where only the grid was too large, so the size is refused before any
    // triangulation.
    EXPECT_TRUE(ws.m_mesh.m_vertices.empty());
    EXPECT_TRUE(ws.m_gridPoints.empty());
  }
}

TEST_F(GuiTest, CreateWithoutInputAbortsAndLeavesEarlierResults) {
  Workspace ws;
  // Stands for the result of an earlier run, which the aborted one must not clear.
  ws.m_gridPoints.push_back(std::make_unique<Point25D>(Point25D{1, 2, 3}));
  ScriptedPrompts prompts;
  Shown<RecordingCreateDlg> dialog(ws);
  dialog->SetItemText(kIdWeldTolerance, "0.25");
  Click(*dialog, kIdCreate);
  ASSERT_EQ(prompts.Texts(), std::vector<std::string>{"Aborting - Input Data not Loaded!"});
  const auto& open = prompts.m_messages[0].openWindows;
  EXPECT_NE(std::find(open.begin(), open.end(), "Progress"), open.end());
  // The missing input is noticed only after the fields have been read, so the new tolerance is
  // kept.
  EXPECT_EQ(ws.m_weldTolerance, 0.25) << "parameters stored";
  EXPECT_EQ(ws.m_gridPoints.size(), 1u);
  EXPECT_TRUE(dialog->m_calls.empty());
  // The grid total stays a dash although the workspace holds a grid point: the abort fills in no
  // counts.
  EXPECT_EQ(
      dialog->ItemText(kIdCountsText),
      "Total Points:\n  Original: 0\n  Welded: -\n-------------------\nTIN:\n  Vertexes: -\n  Triangles: -\n"
      "-------------------\nGrid:\n  Rows: -\n  Columns: -\n  Total Points: -");
  EXPECT_TRUE(dialog->isEnabled());
}

TEST_F(GuiTest, CreateThenSaveWritesTinGridAndGridFile) {
  testing::ScratchFolder dir;
  Workspace ws;
  LoadLattice(ws);
  ScriptedPrompts prompts;
  Shown<RecordingCreateDlg> dialog(ws);
  Click(*dialog, kIdCreateGrid);
  dialog->SetItemText(kIdGridResolution, "10");
  Click(*dialog, kIdCreate);
  // The answer to the file prompt has to be in place before the click, because the save asks for
  // the name while the click is handled.
  prompts.m_answers = {dir.Path("tin.dxf")};
  Click(*dialog, kIdCreateSave);
  const std::string dxf = test::ReadFile(dir.Path("tin.dxf"));
  // Counts by searching on from one character past each hit. The patterns include the group code
  // lines and the CR LF ends, so a name that merely contains the word is not counted.
  auto count = [&dxf](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = dxf.find(what); at != std::string::npos; at = dxf.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("0\r\n3DFACE\r\n"), 12u);
  EXPECT_EQ(count("0\r\nPOINT\r\n8\r\nPOINTS\r\n"), 6u) << "the grid points";
  const std::string xyz = test::ReadFile(dir.Path("tin.xyz"));
  // rfind with position 0 tests for a prefix. The heights 1 and 2 at (0, 0) and (10, 0) are those
  // of the lattice points there, which also shows that the welded point with height 99 left no
  // trace.
  EXPECT_EQ(xyz.rfind("xyz\r\n0.000000 0.000000 1.000000\r\n10.000000 0.000000 2.000000\r\n", 0), 0u) << xyz;
  // One heading line and six grid nodes.
  EXPECT_EQ(std::count(xyz.begin(), xyz.end(), '\n'), 7);

  // A run without a grid: the grid counts of the earlier run stay, its points are gone.
  Click(*dialog, kIdCreateGrid);
  Click(*dialog, kIdCreate);
  EXPECT_NE(dialog->ItemText(kIdCountsText).find("  Rows: 2\n  Columns: 3\n  Total Points: 0"),
            std::string::npos)
      << dialog->ItemText(kIdCountsText);
  prompts.m_answers = {dir.Path("tin-only.dxf")};
  Click(*dialog, kIdCreateSave);
  // The grid file takes its name from the chosen DXF file and is written only when there are grid
  // points, so this save leaves none.
  EXPECT_FALSE(std::filesystem::exists(dir.Path("tin-only.xyz")));
  EXPECT_TRUE(prompts.m_messages.empty());
}

}  // namespace
}  // namespace varnelo
