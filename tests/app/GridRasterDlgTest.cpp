/*
 * Covers the grid options of the Create dialog: the NODATA value, the GeoTIFF and ASCII grid files
 * written beside the drawing, and the line that names the saved files. Most tests load a small
 * square, ask for a grid wider than it, click Create and then Save, and read the files back. The
 * nodes in the .xyz file serve as the reference for the rasters. A Create dialog with a
 * replaceable progress window lets one test cancel a run midway.
 */
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CreateDlg.h"
#include "app/Resources.h"
#include "tests/app/DialogFixtures.h"
#include "tests/app/GuiTest.h"
#include "tests/common/RasterRead.h"
#include "workspace/DialogTexts.h"
#include "workspace/GridRaster.h"

namespace varnelo {
namespace {

using test::Click;
using test::GuiTest;
using test::ScriptedPrompts;
using test::Shown;

// A 10 x 10 square with a vertex inside.
void LoadSquare(Workspace& ws) {
  for (const Vector3& v : {Vector3{0, 0, 100}, Vector3{10, 0, 101}, Vector3{10, 10, 102}, Vector3{0, 10, 103},
                           Vector3{4, 6, 110}}) {
    ws.m_points.push_back(std::make_unique<Point25D>(Point25D{v.x, v.y, v.z}));
  }
}

// A grid from (-5, -5) to (15, 15) at 2.5: 8 x 8 nodes, 5 x 5 of them on or in the square.
void AskForTheWideGrid(CCreateDlg& dialog) {
  // The box is clicked before the fields are filled in, because the grid controls follow it. The
  // nodes at 0, 2.5, 5, 7.5 and 10 on each axis fall on or in the square, which gives the 25 that
  // have a height of their own.
  Click(dialog, kIdCreateGrid);
  dialog.SetItemText(kIdGridResolution, "2.5");
  dialog.SetItemText(kIdLowerLeftX, "-5");
  dialog.SetItemText(kIdLowerLeftY, "-5");
  dialog.SetItemText(kIdUpperRightX, "15");
  dialog.SetItemText(kIdUpperRightY, "15");
}

// A progress window whose user clicks Cancel at its first pump.
class CancelledProgressDlg final : public CProgressDlg {
 public:
  void PumpMessages() override {
    if (!m_clicked) {
      // The flag is set before the click, so a pump started from within the click would not click
      // again.
      m_clicked = true;
      QTest::mouseClick(m_cancelButton, Qt::LeftButton);
    }
    CProgressDlg::PumpMessages();
  }

 private:
  bool m_clicked = false;
};

// The Create dialog whose next run is cancelled when asked.
class CancellingCreateDlg final : public CCreateDlg {
 public:
  explicit CancellingCreateDlg(Workspace& ws) : CCreateDlg(ws) { m_seed = 1; }
  bool m_cancelNext = false;

 protected:
  // The flag is cleared as it is used, so a single run gets the cancelling window and later runs
  // get the normal one.
  std::unique_ptr<CProgressDlg> NewProgressDlg() override {
    if (!m_cancelNext) return CCreateDlg::NewProgressDlg();
    m_cancelNext = false;
    return std::make_unique<CancelledProgressDlg>();
  }
};

TEST_F(GuiTest, GisControlsStartOffAndFollowTheGridBox) {
  Workspace ws;
  Shown<CCreateDlg> dialog(ws);
  EXPECT_FALSE(dialog->IsChecked(kIdNoDataOutside));
  EXPECT_EQ(dialog->ItemText(kIdNoDataValue), "");
  EXPECT_FALSE(dialog->IsChecked(kIdWriteGeoTiff));
  EXPECT_FALSE(dialog->IsChecked(kIdWriteAsciiGrid));
  for (const int id : {kIdNoDataOutside, kIdNoDataValue}) EXPECT_FALSE(dialog->Item(id)->isEnabled()) << id;
  Click(*dialog, kIdCreateGrid);
  for (const int id : {kIdNoDataOutside, kIdNoDataValue}) EXPECT_TRUE(dialog->Item(id)->isEnabled()) << id;
  for (const int id : {kIdWriteGeoTiff, kIdWriteAsciiGrid}) EXPECT_TRUE(dialog->Item(id)->isEnabled()) << id;
}

TEST_F(GuiTest, NoDataValueMustBeANumber) {
  Workspace ws;
  LoadSquare(ws);
  ScriptedPrompts prompts;
  Shown<CCreateDlg> dialog(ws);
  AskForTheWideGrid(*dialog);
  Click(*dialog, kIdNoDataOutside);
  dialog->SetItemText(kIdNoDataValue, "none");
  Click(*dialog, kIdCreate);
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{kNoDataMessage});
  // The rejected text leaves no NODATA value behind, and the run stops before a grid point is
  // made.
  EXPECT_FALSE(ws.m_gridNoData.has_value());
  EXPECT_TRUE(ws.m_gridPoints.empty()) << "no run";
}

TEST_F(GuiTest, SaveWritesTheRastersAskedForBesideTheGridFile) {
  struct Case {
    const char* name;
    bool noData, geoTiff, asciiGrid;
  };
  const Case cases[] = {
      {"grid file only", false, false, false},
      {"GeoTIFF with NODATA", true, true, false},
      {"both without NODATA", false, true, true},
      {"ASCII grid with NODATA", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchFolder dir;
    Workspace ws;
    LoadSquare(ws);
    ScriptedPrompts prompts;
    Shown<CCreateDlg> dialog(ws);
    dialog->m_seed = 1;
    AskForTheWideGrid(*dialog);
    if (c.noData) {
      Click(*dialog, kIdNoDataOutside);
      dialog->SetItemText(kIdNoDataValue, "-9999");
    }
    if (c.geoTiff) Click(*dialog, kIdWriteGeoTiff);
    if (c.asciiGrid) Click(*dialog, kIdWriteAsciiGrid);
    Click(*dialog, kIdCreate);
    // One answer is enough, because the other files take the drawing's path with their own
    // extension, such as tin.xyz and tin.tif.
    prompts.m_answers = {dir.Path("tin.dxf")};
    Click(*dialog, kIdCreateSave);
    EXPECT_TRUE(prompts.m_messages.empty());

    const std::vector<Vector3> nodes = testing::ReadXyzNodes(test::ReadFile(dir.Path("tin.xyz")));
    ASSERT_EQ(nodes.size(), 64u);
    int noDataNodes = 0;
    for (const Vector3& n : nodes) noDataNodes += n.z == -9999.0 ? 1 : 0;
    // With NODATA on, the nodes outside the square carry the value: 64 - 25 = 39. With it off, no
    // node does.
    EXPECT_EQ(noDataNodes, c.noData ? 64 - 25 : 0);
    const std::pair<bool, const char*> rasters[] = {{c.geoTiff, "tin.tif"}, {c.asciiGrid, "tin.asc"}};
    for (const auto& [wanted, name] : rasters) {
      SCOPED_TRACE(name);
      // This also checks that a raster that was not asked for is absent.
      ASSERT_EQ(std::filesystem::exists(dir.Path(name)), wanted);
      if (!wanted) continue;
      const testing::ReadRaster raster = testing::OpenRaster(dir.Path(name));
      testing::ExpectRasterHoldsNodes(raster, nodes, 8, 5e-7, 5e-7);
      EXPECT_EQ(raster.noData, c.noData ? std::optional<double>(-9999.0) : std::nullopt);
    }
  }
}

// A Create at another resolution that was cancelled changes nothing of the grid made: the
// rasters of the next Save show that grid's cells, not the cancelled run's.
TEST_F(GuiTest, RastersAfterACancelledCreateShowTheGridThatWasMade) {
  testing::ScratchFolder dir;
  Workspace ws;
  LoadSquare(ws);
  ScriptedPrompts prompts;
  Shown<CancellingCreateDlg> dialog(ws);
  AskForTheWideGrid(*dialog);
  Click(*dialog, kIdCreate);
  // The cancelled run asks for cells of 5, so its geometry would be easy to tell from that of the
  // finished grid at 2.5.
  dialog->SetItemText(kIdGridResolution, "5");
  dialog->m_cancelNext = true;
  Click(*dialog, kIdCreate);
  ASSERT_EQ(dialog->ItemText(kIdCountsText), kCreateCancelledText);
  // The field goes back to the resolution of the grid that was kept before the rasters are asked
  // for.
  dialog->SetItemText(kIdGridResolution, "2.5");
  Click(*dialog, kIdWriteGeoTiff);
  Click(*dialog, kIdWriteAsciiGrid);
  prompts.m_answers = {dir.Path("tin.dxf")};
  Click(*dialog, kIdCreateSave);
  EXPECT_TRUE(prompts.m_messages.empty());

  const std::vector<Vector3> nodes = testing::ReadXyzNodes(test::ReadFile(dir.Path("tin.xyz")));
  ASSERT_EQ(nodes.size(), 64u);
  for (const char* name : {"tin.tif", "tin.asc"}) {
    SCOPED_TRACE(name);
    const testing::ReadRaster raster = testing::OpenRaster(dir.Path(name));
    EXPECT_EQ(raster.transform[1], 2.5);
    // A raster's origin is the outer edge of its first cell, while nodes are cell centres. The
    // left edge therefore lies half a cell before -5, at -6.25. Cells of 5 would have put it at
    // -7.5.
    EXPECT_EQ(raster.transform[0], -5.0 - 1.25);
    testing::ExpectRasterHoldsNodes(raster, nodes, 8, 5e-7, 5e-7);
  }
}

// After a Save the dialog names the files it wrote, in the free place below the raster boxes,
// with their whole paths in the line's tip; the other controls stay where they are.
TEST_F(GuiTest, SaveNamesTheFilesItWrote) {
  testing::ScratchFolder dir;
  Workspace ws;
  LoadSquare(ws);
  ScriptedPrompts prompts;
  Shown<CCreateDlg> dialog(ws);
  dialog->m_seed = 1;
  auto* line = qobject_cast<QLabel*>(dialog->Item(kIdSavedFilesText));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), "");
  const QRect place = dialog->Units().ToPixels(177, 289, 50, 22);
  EXPECT_EQ(line->geometry(), place);
  for (const ControlTemplate& item : dialog->Template().controls) {
    // The line itself is skipped, and so are group boxes, since a frame may surround the line
    // without covering it.
    if (item.id == kIdSavedFilesText || item.kind == ControlKind::GroupBox) continue;
    EXPECT_FALSE(dialog->Units().ToPixels(item.x, item.y, item.width, item.height).intersects(place))
        << item.text;
  }

  AskForTheWideGrid(*dialog);
  Click(*dialog, kIdWriteGeoTiff);
  Click(*dialog, kIdCreate);
  prompts.m_answers = {dir.Path("site.dxf")};
  Click(*dialog, kIdCreateSave);
  EXPECT_TRUE(prompts.m_messages.empty());
  // The tip lists the whole paths in the order drawing, grid file, raster, while the line shows
  // the drawing's name and just the extensions of the rest.
  EXPECT_EQ(line->toolTip().toStdString(),
            dir.Path("site.dxf") + "\n" + dir.Path("site.xyz") + "\n" + dir.Path("site.tif"));
  EXPECT_EQ(line->text().toStdString(), "Saved:\nsite.dxf\n+ .xyz .tif");
  const QFontMetrics metrics(line->font());
  // The text has three lines, so three line spacings must fit the label's height, and below that
  // each line must fit its width.
  EXPECT_LE(metrics.lineSpacing() * 3, line->contentsRect().height()) << "every line shown";
  for (const QString& text : line->text().split(QLatin1Char('\n')))
    EXPECT_LE(metrics.horizontalAdvance(text), line->contentsRect().width());

  Click(*dialog, kIdCreate);
  EXPECT_EQ(line->text(), "") << "new results are not saved yet";
}

TEST(CreateDlgTextsTest, SavedFilesTextNamesTheDrawingAndTheFilesBesideIt) {
  struct Case {
    std::vector<std::string> paths;
    const char* text;
  };
  // The first path is named in full, whatever its type. A later one is cut to its extension if it
  // differs from the first in nothing else, so tin.xyz becomes ".xyz" while /other/grid.xyz keeps
  // its file name. No paths give an empty text without the heading.
  const Case cases[] = {
      {{}, ""},
      {{"/data/tin.dxf"}, "Saved:\ntin.dxf"},
      {{"/data/tin.dxf", "/data/tin.xyz"}, "Saved:\ntin.dxf\n+ .xyz"},
      {{"/data/tin.dxf", "/data/tin.xyz", "/data/tin.tif", "/data/tin.asc"},
       "Saved:\ntin.dxf\n+ .xyz .tif .asc"},
      {{"/data/tin.dxf", "/other/grid.xyz"}, "Saved:\ntin.dxf\n+ grid.xyz"},
      {{"/data/site.xyz"}, "Saved:\nsite.xyz"},
  };
  for (const Case& c : cases) EXPECT_EQ(SavedFilesText(c.paths), c.text);
}

}  // namespace
}  // namespace varnelo
