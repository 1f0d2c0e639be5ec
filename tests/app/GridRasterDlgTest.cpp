#include <filesystem>
#include <string>
#include <vector>

#include "app/CreateDlg.h"
#include "app/Resources.h"
#include "tests/app/DialogFixtures.h"
#include "tests/app/GuiTest.h"
#include "tests/common/RasterRead.h"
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
  Click(dialog, kIdCreateGrid);
  dialog.SetItemText(kIdGridResolution, "2.5");
  dialog.SetItemText(kIdLowerLeftX, "-5");
  dialog.SetItemText(kIdLowerLeftY, "-5");
  dialog.SetItemText(kIdUpperRightX, "15");
  dialog.SetItemText(kIdUpperRightY, "15");
}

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
    prompts.m_answers = {dir.Path("tin.dxf")};
    Click(*dialog, kIdCreateSave);
    EXPECT_TRUE(prompts.m_messages.empty());

    const std::vector<Vector3> nodes = testing::ReadXyzNodes(test::ReadFile(dir.Path("tin.xyz")));
    ASSERT_EQ(nodes.size(), 64u);
    int noDataNodes = 0;
    for (const Vector3& n : nodes) noDataNodes += n.z == -9999.0 ? 1 : 0;
    EXPECT_EQ(noDataNodes, c.noData ? 64 - 25 : 0);
    const std::pair<bool, const char*> rasters[] = {{c.geoTiff, "tin.tif"}, {c.asciiGrid, "tin.asc"}};
    for (const auto& [wanted, name] : rasters) {
      SCOPED_TRACE(name);
      ASSERT_EQ(std::filesystem::exists(dir.Path(name)), wanted);
      if (!wanted) continue;
      const testing::ReadRaster raster = testing::OpenRaster(dir.Path(name));
      testing::ExpectRasterHoldsNodes(raster, nodes, 8, 5e-7, 5e-7);
      EXPECT_EQ(raster.noData, c.noData ? std::optional<double>(-9999.0) : std::nullopt);
    }
  }
}

}  // namespace
}  // namespace varnelo
