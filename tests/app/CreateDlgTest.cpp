/*
 * Checks how the Create TIN&Grid dialog carries its parameters between its controls and a
 * Workspace, without starting a run. The tests open the dialog on a Workspace, act on the controls
 * and compare both sides. Values reach the controls on opening and on UpdateControls, and go back
 * through Close or ReadParameters, so an edit or a ticked box stays in the dialog until then.
 * ScriptedPrompts collects the messages that a refused field raises.
 */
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

// These follow the Create Grid box: disabled while it is clear, enabled while it is ticked. A new
// control that depends on the grid belongs here, or neither of its states is checked.
const std::vector<int> kGridControls = {
    kIdInvertZ,        kIdSubstituteZeroZ, kIdGridResolution, kIdZeroZSubstitute, kIdUpperRightLabel,
    kIdLowerLeftLabel, kIdXLabel,          kIdYLabel,         kIdResolutionLabel, kIdGridExtentsBox,
    kIdLowerLeftX,     kIdLowerLeftY,      kIdUpperRightX,    kIdUpperRightY};
// The Create Grid box itself has to be in this list: disabled along with the others, it could not
// be used to turn the grid on.
const std::vector<int> kAlwaysEnabled = {kIdCreateGrid, kIdWeldPoints,  kIdWeldTolerance, kIdCreate,
                                         kIdCreateSave, kIdCreateClose, kIdCountsText,    kIdExtentsText};

TEST_F(GuiTest, CreateDialogShowsTheWorkspaceDefaults) {
  Workspace ws;
  test::LoadSmallInput(ws);
  Shown<CCreateDlg> dialog(ws);

  EXPECT_EQ(dialog->windowTitle(), "Create TIN&Grid");
  const std::map<int, std::string> texts = {{kIdWeldTolerance, "0.001"},   {kIdGridResolution, "2"},
                                            {kIdZeroZSubstitute, "0.01"},  {kIdLowerLeftX, "All Points"},
                                            {kIdLowerLeftY, "All Points"}, {kIdUpperRightX, "All Points"},
                                            {kIdUpperRightY, "All Points"}};
  for (const auto& [id, text] : texts) EXPECT_EQ(dialog->ItemText(id), text) << id;
  EXPECT_TRUE(dialog->IsChecked(kIdWeldPoints));
  EXPECT_FALSE(dialog->IsChecked(kIdCreateGrid));
  EXPECT_FALSE(dialog->IsChecked(kIdInvertZ));
  // Ticked although the loop below finds it disabled: the stored choice shows even while no grid
  // is wanted.
  EXPECT_TRUE(dialog->IsChecked(kIdSubstituteZeroZ));
  for (const int id : kGridControls) EXPECT_FALSE(dialog->Item(id)->isEnabled()) << id;
  for (const int id : kAlwaysEnabled) EXPECT_TRUE(dialog->Item(id)->isEnabled()) << id;

  EXPECT_EQ(dialog->m_inputPointCount, 7);
  // Only the original count is known before a run; a dash stands for each number that a Create
  // would fill in.
  EXPECT_EQ(
      dialog->ItemText(kIdCountsText),
      "Total Points:\n  Original: 7\n  Welded: -\n-------------------\nTIN:\n  Vertexes: -\n  Triangles: -\n"
      "-------------------\nGrid:\n  Rows: -\n  Columns: -\n  Total Points: -");
  EXPECT_EQ(dialog->ItemText(kIdExtentsText),
            "Extents:\n  Lower Left\n    X: -\n    Y: -\n  Upper Right\n    X: -\n    Y: -\n");
}

TEST_F(GuiTest, CreateGridBoxSwitchesTheGridControlsOnly) {
  Workspace ws;
  // Corners other than the defaults appear as numbers with two decimals instead of "All Points":
  // 3.456 becomes 3.46.
  ws.m_gridLowerLeft = {1.0, 2.0, 0.0};
  ws.m_gridUpperRight = {3.456, 4.0, 0.0};
  Shown<CCreateDlg> dialog(ws);
  EXPECT_EQ(dialog->ItemText(kIdLowerLeftX), "1.00");
  EXPECT_EQ(dialog->ItemText(kIdUpperRightX), "3.46");

  Click(*dialog, kIdCreateGrid);
  for (const int id : kGridControls) EXPECT_TRUE(dialog->Item(id)->isEnabled()) << id;
  EXPECT_FALSE(ws.m_createGrid) << "the box is stored only when the parameters are read";
  // The second click clears the box again, so the controls are seen changing in both directions.
  Click(*dialog, kIdCreateGrid);
  for (const int id : kGridControls) EXPECT_FALSE(dialog->Item(id)->isEnabled()) << id;
  for (const int id : kAlwaysEnabled) EXPECT_TRUE(dialog->Item(id)->isEnabled()) << id;
}

// What Close stores: the fields are read in order and the first rejected one stops it.
struct ReadCase {
  const char* name;
  std::map<int, std::string> edits;
  std::map<int, bool> checks;
  // Empty when nothing is refused. Because reading stops at the first refusal, a case lists at
  // most one message.
  std::vector<std::string> messages;
  // Runs after Close, on the workspace the dialog wrote to.
  std::function<void(const Workspace&)> expect;
};

// The cases pin down this order: weld box, weld tolerance, grid resolution, then the inversion and
// the zero height substitute, and the corners last. Values are stored as they are accepted, so a
// refusal leaves the earlier ones changed and the later ones as they were.
TEST_F(GuiTest, CreateDialogValidatesAndStoresFieldsInOrder) {
  const Workspace defaults;
  const std::string weldMessage = "Weld tolerance has to be greater than zero!";
  const std::string resolutionMessage = "Grid resolution has to be greater than zero!";
  // Near misses of "All Points", with other capitals or a stray space, end here too: they count as
  // typed corners and are refused. That case ticks no box, so the corners are validated even when
  // no grid is wanted.
  const std::string cornerMessage = "Grid corner points not correctly defined!";
  // Builds a case for a refused tolerance. It also changes the resolution to 7 and ticks the grid
  // box, so that storing anything past the tolerance would show. The inner lambda runs after this
  // call has returned and captures by reference, so it must not use name or text.
  const auto weldRejected = [&](const char* name, const char* text) {
    return ReadCase{name,
                    {{kIdWeldTolerance, text}, {kIdGridResolution, "7"}},
                    {{kIdWeldPoints, false}, {kIdCreateGrid, true}},
                    {weldMessage},
                    [&](const Workspace& ws) {
                      EXPECT_FALSE(ws.m_weldPoints) << "stored before the tolerance";
                      EXPECT_EQ(ws.m_weldTolerance, 0.001);
                      EXPECT_FALSE(ws.m_createGrid);
                      EXPECT_EQ(ws.m_gridResolution, 2.0);
                    }};
  };
  const std::vector<ReadCase> cases = {
      weldRejected("zero", "0"),
      weldRejected("negative", "-1"),
      weldRejected("letters", "abc"),
      weldRejected("empty", ""),
      weldRejected("decimal comma reads as 0", "0,5"),
      {"resolution 0 is rejected even without a grid",
       {{kIdWeldTolerance, "1e-3x"}, {kIdGridResolution, "0"}, {kIdZeroZSubstitute, "5"}},
       {{kIdCreateGrid, false}, {kIdInvertZ, true}},
       {resolutionMessage},
       [](const Workspace& ws) {
         // This equals the default as well, so it is the absence of the weld message that shows
         // "1e-3x" was accepted.
         EXPECT_EQ(ws.m_weldTolerance, 0.001);
         EXPECT_FALSE(ws.m_createGrid);
         EXPECT_EQ(ws.m_gridResolution, 2.0);
         EXPECT_FALSE(ws.m_invertZ) << "after the failing step";
         EXPECT_EQ(ws.m_zeroZSubstitute, 0.01);
       }},
      {"everything accepted, corners as typed",
       {{kIdWeldTolerance, " 0.00123456789"},
        {kIdGridResolution, "+2.5e1"},
        {kIdZeroZSubstitute, "-3"},
        {kIdLowerLeftX, "1.2345"},
        {kIdLowerLeftY, "-2"},
        {kIdUpperRightX, "3.5"},
        {kIdUpperRightY, "4"}},
       {{kIdCreateGrid, true}, {kIdInvertZ, true}, {kIdSubstituteZeroZ, false}},
       {},
       [](const Workspace& ws) {
         // The leading space is skipped and all digits are stored; the rounding seen on display
         // does not happen on this path.
         EXPECT_EQ(ws.m_weldTolerance, 0.00123456789);
         EXPECT_EQ(ws.m_gridResolution, 25.0);
         EXPECT_TRUE(ws.m_createGrid);
         EXPECT_TRUE(ws.m_invertZ);
         EXPECT_FALSE(ws.m_substituteZeroZ);
         // Unlike the tolerance and the resolution, the substitute height may be negative, or 0 as
         // in the next case.
         EXPECT_EQ(ws.m_zeroZSubstitute, -3.0);
         EXPECT_EQ(ws.m_gridLowerLeft.x, 1.2345);
         EXPECT_EQ(ws.m_gridLowerLeft.y, -2.0);
         EXPECT_EQ(ws.m_gridUpperRight.x, 3.5);
         EXPECT_EQ(ws.m_gridUpperRight.y, 4.0);
       }},
      {"lower-left x equal to upper-right x",
       {{kIdLowerLeftX, "10"},
        {kIdLowerLeftY, "10"},
        {kIdUpperRightX, "10"},
        {kIdUpperRightY, "20"},
        {kIdZeroZSubstitute, "0"}},
       {{kIdCreateGrid, true}},
       {cornerMessage},
       [](const Workspace& ws) {
         // The grid box and the substitute are stored although the corners, read after them, are
         // refused.
         EXPECT_TRUE(ws.m_createGrid);
         EXPECT_EQ(ws.m_zeroZSubstitute, 0.0);
         // Equal x values, 10 and 10, leave the grid without width. Refusal does not keep the old
         // corners: 100, 200, 300 and 400 are all replaced by 0.
         EXPECT_EQ(ws.m_gridLowerLeft.x, 0.0);
         EXPECT_EQ(ws.m_gridLowerLeft.y, 0.0);
         EXPECT_EQ(ws.m_gridUpperRight.x, 0.0);
         EXPECT_EQ(ws.m_gridUpperRight.y, 0.0);
       }},
      {"one All Points keeps the stored corners",
       {{kIdLowerLeftX, "-50"}, {kIdLowerLeftY, "All Points"}, {kIdUpperRightX, "50"}, {kIdUpperRightY, "1"}},
       {},
       {},
       [](const Workspace& ws) {
         // A single "All Points" makes the set incomplete, so the typed -50, 50 and 1 are dropped
         // without a message.
         EXPECT_EQ(ws.m_gridLowerLeft.x, 100.0);
         EXPECT_EQ(ws.m_gridUpperRight.y, 400.0);
       }},
      {"All Points must match exactly",
       {{kIdLowerLeftX, "all points"},
        {kIdLowerLeftY, " All Points"},
        {kIdUpperRightX, "All Points "},
        {kIdUpperRightY, "1"}},
       {},
       {cornerMessage},
       [](const Workspace& ws) { EXPECT_EQ(ws.m_gridUpperRight.y, 0.0); }},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    // These corners differ from zero and from the typed values, so a case can tell kept corners
    // from stored or reset ones.
    ws.m_gridLowerLeft = {100.0, 200.0, 0.0};
    ws.m_gridUpperRight = {300.0, 400.0, 0.0};
    ScriptedPrompts prompts;
    Shown<CCreateDlg> dialog(ws);
    // The texts are set from code, which also reaches grid fields that are still disabled because
    // the box is not ticked.
    for (const auto& [id, text] : c.edits) dialog->SetItemText(id, text);
    for (const auto& [id, checked] : c.checks) dialog->SetChecked(id, checked);
    Click(*dialog, kIdCreateClose);
    EXPECT_FALSE(dialog->isVisible()) << "Close ends the dialog whatever was rejected";
    EXPECT_EQ(dialog->result(), kResultOk);
    EXPECT_EQ(prompts.Texts(), c.messages);
    for (const auto& message : prompts.m_messages) EXPECT_EQ(message.icon, MessageIcon::Exclamation);
    c.expect(ws);
  }
}

TEST_F(GuiTest, RejectedCornersShowAllPointsAndStoredValuesComeBackRounded) {
  Workspace ws;
  ScriptedPrompts prompts;
  Shown<CCreateDlg> dialog(ws);
  dialog->SetItemText(kIdLowerLeftX, "5");
  dialog->SetItemText(kIdLowerLeftY, "6");
  dialog->SetItemText(kIdUpperRightX, "1");
  dialog->SetItemText(kIdUpperRightY, "9");
  // Lower-left x 5 lies right of upper-right x 1, so all four corners are refused, although the y
  // values 6 and 9 are in order.
  EXPECT_FALSE(dialog->ReadParameters());
  for (const int id : {kIdLowerLeftX, kIdLowerLeftY, kIdUpperRightX, kIdUpperRightY}) {
    EXPECT_EQ(dialog->ItemText(id), "All Points");
  }

  // Six significant digits and two decimals on display; the shortened values are what the
  // next read stores.
  dialog->SetItemText(kIdWeldTolerance, "0.00123456789");
  // All four corners are typed again, since the refusal has put "All Points" in each and one left
  // over would keep the stored corners.
  dialog->SetItemText(kIdLowerLeftX, "1.005");
  dialog->SetItemText(kIdLowerLeftY, "2.3333");
  dialog->SetItemText(kIdUpperRightX, "1234.5");
  dialog->SetItemText(kIdUpperRightY, "4");
  EXPECT_TRUE(dialog->ReadParameters());
  EXPECT_EQ(ws.m_gridLowerLeft.y, 2.3333);
  // Writes the stored values back into the edits, which is where 0.00123456789 is shortened to
  // 0.00123457 and 2.3333 to 2.33.
  dialog->UpdateControls();
  EXPECT_EQ(dialog->ItemText(kIdWeldTolerance), "0.00123457");
  EXPECT_EQ(dialog->ItemText(kIdLowerLeftY), "2.33");
  EXPECT_EQ(dialog->ItemText(kIdUpperRightX), "1234.50");
  // Nothing was typed since the refresh, yet this read changes the workspace: reading a displayed
  // value back loses the hidden digits.
  EXPECT_TRUE(dialog->ReadParameters());
  EXPECT_EQ(ws.m_weldTolerance, 0.00123457);
  EXPECT_EQ(ws.m_gridLowerLeft.y, 2.33);
  // Three reads, one message: only the first was refused.
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Grid corner points not correctly defined!"}));
}

}  // namespace
}  // namespace varnelo
