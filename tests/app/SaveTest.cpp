/*
 * Clicks Save in the Generalize and the Create dialog with scripted answers to the file prompt,
 * then compares the files written and the messages shown. The dialog works on the Workspace the
 * test passes in, so a test prepares a save by changing that workspace directly. Answers must be
 * in place before the clicks, one for each prompt. Paths lie in a scratch folder, so nothing is
 * left from an earlier test.
 */
#include <filesystem>

#include "app/CreateDlg.h"
#include "app/GeneralizeDlg.h"
#include "app/Resources.h"
#include "tests/app/DialogFixtures.h"
#include "tests/app/GuiTest.h"

namespace varnelo {
namespace {

using test::Click;
using test::GuiTest;
using test::ScriptedPrompts;
using test::Shown;

// The exact bytes of a drawing with no entities; a save that writes no points or polylines must
// match it, CRLF line ends included.
constexpr const char* kEmptyDxf = "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";

// The search goes on one character after each hit, so overlapping matches count as well: "aa" is
// found twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(GuiTest, GeneralizeSaveWritesLoadedPointsAndPolylines) {
  testing::ScratchFolder dir;
  Workspace ws;
  ScriptedPrompts prompts;
  Shown<CGeneralizeDlg> dialog(ws);

  // Nothing loaded: only the section frame.
  prompts.m_answers = {dir.Path("empty.dxf")};
  Click(*dialog, kIdGeneralizeSave);
  EXPECT_EQ(test::ReadFile(dir.Path("empty.dxf")), kEmptyDxf);

  test::LoadSmallInput(ws);
  dialog->SetItemText(kIdGeneralizeTolerance, "0");  // Save reads no control
  // One answer for each click below: a good path, a cancelled prompt and a folder that does not
  // exist. Cancelling is silent, so the one message comes from the third.
  prompts.m_answers = {dir.Path("out.dxf"), std::nullopt, dir.Path("no/such/folder/out.dxf")};
  Click(*dialog, kIdGeneralizeSave);
  Click(*dialog, kIdGeneralizeSave);
  Click(*dialog, kIdGeneralizeSave);
  const std::string saved = test::ReadFile(dir.Path("out.dxf"));
  EXPECT_EQ(Count(saved, "0\r\nPOINT\r\n8\r\nPOINTS\r\n"), 2u);
  EXPECT_EQ(Count(saved, "0\r\nPOLYLINE\r\n"), 2u);
  EXPECT_EQ(Count(saved, "0\r\nVERTEX\r\n8\r\nPOLYLINES\r\n"), 5u);
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Error opening file!"}));
  // One prompt from the empty save and three from the clicks above, the cancelled one included.
  EXPECT_EQ(prompts.m_requests.size(), 4u);
  for (const auto& request : prompts.m_requests) {
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.filter, kDxfFilter);
    EXPECT_EQ(request.defaultExtension, ".dxf");
  }
  // The "0" typed into the tolerance control has not reached the workspace.
  EXPECT_EQ(ws.m_generalizeTolerance, 0.05);
}

TEST_F(GuiTest, CreateSaveBeforeAnyRunWritesTheFrameAndTheGridOnlyWhenStored) {
  testing::ScratchFolder dir;
  Workspace ws;
  ScriptedPrompts prompts;
  Shown<CCreateDlg> dialog(ws);

  // "Create Grid" ticked but not stored: no grid file.
  Click(*dialog, kIdCreateGrid);
  prompts.m_answers = {dir.Path("tin.dxf")};
  Click(*dialog, kIdCreateSave);
  EXPECT_EQ(test::ReadFile(dir.Path("tin.dxf")), kEmptyDxf);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("tin.xyz")));

  // Save goes by this flag in the workspace and not by the tick, so setting it here is enough to
  // get a grid file. No grid points exist yet, so that file is the header line alone.
  ws.m_createGrid = true;
  test::WriteFile(dir.Path("grid.xyz"), "old content");
  prompts.m_answers = {dir.Path("grid.dxf"), dir.Path("noextension"), dir.Path("missing/out.dxf"),
                       dir.Path("")};
  Click(*dialog, kIdCreateSave);
  EXPECT_EQ(test::ReadFile(dir.Path("grid.xyz")), "xyz\r\n") << "replaced without a question";
  // A name without an extension gets the grid file beside it with ".xyz" added.
  Click(*dialog, kIdCreateSave);
  EXPECT_EQ(test::ReadFile(dir.Path("noextension")), kEmptyDxf);
  EXPECT_EQ(test::ReadFile(dir.Path("noextension.xyz")), "xyz\r\n");
  Click(*dialog, kIdCreateSave);
  Click(*dialog, kIdCreateSave);
  // The first two saves report nothing. The other two each report twice, which shows that a
  // drawing that fails to open does not stop the grid step after it.
  EXPECT_EQ(prompts.Texts(),
            (std::vector<std::string>{"Error opening .dxf file!", "Error opening .xyz file!",
                                      "Error opening .dxf file!", "Error determining name of .xyz file!"}));
}

}  // namespace
}  // namespace varnelo
