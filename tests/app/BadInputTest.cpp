// Bad input files and bad output places through the desktop program's own actions: each
// ends in the message box the user sees, with its exact text and icon, and a failed save
// leaves what was there before untouched.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/CreateDlg.h"
#include "app/GeneralizeDlg.h"
#include "app/Resources.h"
#include "app/VRNDlg.h"
#include "tests/app/DialogFixtures.h"
#include "tests/app/GuiTest.h"
#include "tests/common/BadInputFiles.h"
#include "tests/common/OutputFileSupport.h"

namespace varnelo {
namespace {

using test::Click;
using test::DxfDrawing;
using test::DxfPoint;
using test::DxfPolyline;
using test::GuiTest;
using test::ScriptedPrompts;
using test::Shown;
using varnelo::testing::BinaryDxf;
using varnelo::testing::RandomBytes;

constexpr const char* kNothingLoaded =
    "INPUT DATA SUCCESFULLY LOADED!\n\nPoints: 0\nPolylines: 0\n--------------------\nTotal Points: 0\n";

struct LoadCase {
  const char* name;
  std::function<std::string(const testing::ScratchFolder&)> input;  // makes the input, gives its path
  std::string message;
  MessageIcon icon;
  std::size_t points;  // loaded afterwards; one point was loaded before
  std::size_t polylines;
};

TEST_F(GuiTest, BadInputFilesEndInTheirMessageBox) {
  const auto file = [](std::string content) {
    return [content](const testing::ScratchFolder& dir) {
      test::WriteFile(dir.Path("in.dxf"), content);
      return dir.Path("in.dxf");
    };
  };
  // The file ends where the point's Y is due, after a whole point and polyline.
  const std::string cut = "  0\nSECTION\n  2\nENTITIES\n" + DxfPoint(1, 2, 3) +
                          DxfPolyline({{0, 0}, {1, 1}}, 5.0) +
                          "  0\nPOINT\n100\nAcDbEntity\n  8\n0\n100\nAcDbPoint\n 10\n4.5\n 20\n";
  const std::vector<LoadCase> cases = {
      {"empty file", file(""), kNothingLoaded, MessageIcon::Information, 0, 0},
      {"binary DXF", file(BinaryDxf()), kNothingLoaded, MessageIcon::Information, 0, 0},
      {"random bytes", file(RandomBytes(256 * 1024, 7)), kNothingLoaded, MessageIcon::Information, 0, 0},
      {"file cut inside a point", file(cut),
       "INPUT DATA LOADED WITH ERRORS!\n\nPoints: 1\nPolylines: 1\n--------------------\nTotal Points: 2\n"
       "\nError reading point vertex!\n",
       MessageIcon::Exclamation, 1, 1},
      {"a folder", [](const testing::ScratchFolder& dir) { return dir.Path().string(); },
       "Error opening file!", MessageIcon::Exclamation, 1, 0},
      {"a missing file", [](const testing::ScratchFolder& dir) { return dir.Path("missing.dxf"); },
       "Error opening file!", MessageIcon::Exclamation, 1, 0},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchFolder dir;
    CVRNDlg dialog;
    dialog.m_workspace.m_points.push_back(std::make_unique<Point25D>(Point25D{7, 8, 9}));
    ScriptedPrompts prompts;
    prompts.m_answers = {c.input(dir)};
    dialog.OnLoadInputData();
    ASSERT_EQ(prompts.m_messages.size(), 1u);
    EXPECT_EQ(prompts.m_messages[0].text, c.message);
    EXPECT_EQ(prompts.m_messages[0].icon, c.icon);
    EXPECT_EQ(dialog.m_workspace.m_points.size(), c.points);
    EXPECT_EQ(dialog.m_workspace.m_polylines.size(), c.polylines);
  }
}

// A TIN of one face, its three vertices and two grid points, with the grid asked for.
void LoadTinResults(Workspace& ws) {
  Vertex25D* a = ws.m_mesh.AddVertex(0, 0, 1);
  Vertex25D* b = ws.m_mesh.AddVertex(10, 0, 2);
  Vertex25D* c = ws.m_mesh.AddVertex(0, 10, 3);
  ws.m_mesh.AddFace(a, b, c);
  ws.m_gridPoints.push_back(std::make_unique<Point25D>(Point25D{0, 0, 1}));
  ws.m_gridPoints.push_back(std::make_unique<Point25D>(Point25D{2, 0, 1.2}));
  ws.m_createGrid = true;
}

struct SaveCase {
  const char* name;
  bool create;  // the Create TIN&Grid dialog's Save, else the Generalize dialog's
  const char* target;
  bool writesFail;  // every write beyond a few bytes fails, as on a full disk
  std::vector<std::string> messages;
};

TEST_F(GuiTest, FailedSavesShowTheirMessageAndKeepWhatWasThere) {
  const std::vector<SaveCase> cases = {
      // The grid file beside it can be written.
      {"create: the target is a folder", true, "out.dxf", false, {"Error opening .dxf file!"}},
      {"create: the target's folder is a file",
       true,
       "old.txt/out.dxf",
       false,
       {"Error opening .dxf file!", "Error opening .xyz file!"}},
      {"create: writing fails",
       true,
       "out.dxf",
       true,
       {"Error writing .dxf file!", "Error writing .xyz file!"}},
      {"generalize: the target is a folder", false, "out.dxf", false, {"Error opening file!"}},
      {"generalize: the target's folder is a file", false, "old.txt/out.dxf", false, {"Error opening file!"}},
      {"generalize: writing fails", false, "out.dxf", true, {"Error writing file!"}},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchFolder dir;
    const bool folderTarget = !c.writesFail && std::string(c.target) == "out.dxf";
    if (folderTarget) {
      std::filesystem::create_directory(dir.Path("out.dxf"));
    } else {
      test::WriteFile(dir.Path("out.dxf"), "old drawing");
      test::WriteFile(dir.Path("out.xyz"), "old grid");
    }
    test::WriteFile(dir.Path("old.txt"), "old text");
    const std::set<std::string> before = dir.Entries();

    Workspace ws;
    test::LoadSmallInput(ws);
    LoadTinResults(ws);
    ScriptedPrompts prompts;
    prompts.m_answers = {dir.Path(c.target)};
    {
      std::optional<testing::FileSizeLimit> limit;
      if (c.writesFail) limit.emplace(16);
      if (c.create) {
        Shown<CCreateDlg> dialog(ws);
        Click(*dialog, kIdCreateSave);
      } else {
        Shown<CGeneralizeDlg> dialog(ws);
        Click(*dialog, kIdGeneralizeSave);
      }
    }
    EXPECT_EQ(prompts.Texts(), c.messages);
    for (const auto& message : prompts.m_messages) EXPECT_EQ(message.icon, MessageIcon::Exclamation);
    EXPECT_EQ(test::ReadFile(dir.Path("old.txt")), "old text");
    if (folderTarget) {
      EXPECT_TRUE(std::filesystem::is_directory(dir.Path("out.dxf")));
      EXPECT_TRUE(std::filesystem::is_empty(dir.Path("out.dxf")));
    } else {
      EXPECT_EQ(test::ReadFile(dir.Path("out.dxf")), "old drawing");
      EXPECT_EQ(test::ReadFile(dir.Path("out.xyz")), "old grid");
    }
    // No temporary file is left behind; only the grid file of the first case is new.
    std::set<std::string> expected = before;
    if (c.create && folderTarget) expected.insert("out.xyz");
    EXPECT_EQ(dir.Entries(), expected);
  }
}

}  // namespace
}  // namespace varnelo
