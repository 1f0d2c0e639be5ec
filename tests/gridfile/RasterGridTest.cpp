/*
 * Writes grids of nodes as GeoTIFF and ESRI ASCII rasters and checks the files that result. The
 * tests that write build nodes with SurveyNodes, derive the layout with RasterLayoutOf and hand
 * both to WriteRasterGrid, which returns an empty string on success and a message on failure.
 * Results are read back as a raster, as header text or as raw bytes. Nodes run from the bottom row
 * upward while a north-up raster starts at the top, so the order of rows matters throughout.
 * Failed writes must leave the folder as it was, and successful ones must respect links and
 * permissions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "gridfile/RasterGrid.h"
#include "tests/common/OutputFileSupport.h"
#include "tests/common/RasterRead.h"

namespace varnelo {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;

constexpr double kNoData = -9999.0;

// Nodes as the grid makes them, at survey offsets: rows from the lower left upward, x and y
// advanced by repeated addition. Two nodes carry the NODATA value.
PointList SurveyNodes(std::size_t columns, std::size_t rows, double resolution) {
  PointList nodes;
  double y = 5000000.5;
  for (std::size_t row = 0; row < rows; ++row, y += resolution) {
    double x = 500000.25;
    for (std::size_t column = 0; column < columns; ++column, x += resolution) {
      // Each node gets its own height, so a swapped row or column shows: row 2, column 3 gives
      // 123.123456789. The decimals are more than a 32-bit float can hold, so a loss of precision
      // shows as well.
      const double z = 100.0 + static_cast<double>(row) * 10.0 + static_cast<double>(column) + 0.123456789;
      nodes.push_back(std::make_unique<Point25D>(Point25D{x, y, z}));
    }
  }
  // The lower-left node and the last but one of the top row; in a grid of 4 by 3 these are nodes 0
  // and 10. The second index needs at least two nodes.
  nodes[0]->z = kNoData;
  nodes[nodes.size() - 2]->z = kNoData;
  return nodes;
}

std::vector<Vector3> Positions(const PointList& nodes) {
  std::vector<Vector3> out;
  for (const auto& n : nodes) out.push_back({n->x, n->y, n->z});
  return out;
}

// Sorted, because directory_iterator gives entries in no specified order and the callers compare
// whole lists.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(RasterGrid, HoldsTheNodesNorthUpInEachFormat) {
  struct Case {
    const char* name;
    RasterFormat format;
    std::optional<double> noData;
    const char* driver;
  };
  const Case cases[] = {
      {"grid.tif", RasterFormat::GeoTiff, std::nullopt, "GTiff"},
      {"nodata.tif", RasterFormat::GeoTiff, kNoData, "GTiff"},
      {"grid.asc", RasterFormat::EsriAscii, std::nullopt, "AAIGrid"},
      {"nodata.asc", RasterFormat::EsriAscii, kNoData, "AAIGrid"},
  };
  const double resolution = 0.5;
  const PointList nodes = SurveyNodes(4, 3, resolution);
  RasterLayout layout;
  ASSERT_TRUE(RasterLayoutOf(nodes, resolution, layout));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchFolder folder;
    const std::string path = folder / c.name;
    ASSERT_EQ(WriteRasterGrid(path, nodes, layout, c.noData, c.format), "");
    const testing::ReadRaster raster = testing::OpenRaster(path);
    EXPECT_EQ(raster.driver, c.driver);
    // A tolerance of 0.0 for the heights demands that both formats, the text one included, give
    // back the same doubles.
    EXPECT_EQ(raster.rows, 3);
    // Positions through the geotransform to well below a millimetre; values as written.
    testing::ExpectRasterHoldsNodes(raster, Positions(nodes), 4, 1e-6, 0.0);
    // Nodes are cell centres, while the geotransform starts at the outer corner of the top-left
    // cell: x is 500000.25 - 0.25 = 500000, y is 5000001.5 + 0.25 = 5000001.75. These numbers are
    // exact in binary, so plain equality works.
    EXPECT_EQ(raster.transform[0], 500000.25 - resolution / 2);
    EXPECT_EQ(raster.transform[3], nodes.back()->y + resolution / 2);
    // Without a NODATA value the raster must declare none, although two nodes still hold -9999 as
    // an ordinary height.
    EXPECT_EQ(raster.noData, c.noData);
    // Nothing beside the file: no temporary left behind.
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{c.name});
  }
}

// The header a GIS reads first: the lower-left corner of the lower-left cell.
TEST(RasterGrid, AsciiGridHeader) {
  const ScratchFolder folder;
  const PointList nodes = SurveyNodes(4, 3, 2.0);
  RasterLayout layout;
  ASSERT_TRUE(RasterLayoutOf(nodes, 2.0, layout));
  for (const std::optional<double> noData : {std::optional<double>(), std::optional<double>(kNoData)}) {
    SCOPED_TRACE(noData.has_value());
    ASSERT_EQ(WriteRasterGrid(folder / "grid.asc", nodes, layout, noData, RasterFormat::EsriAscii), "");
    std::map<std::string, double> header;
    std::istringstream in(ReadBytes(folder / "grid.asc"));
    std::string key;
    double value = 0.0;
    // Reads pairs of name and number until a word does not start with a letter, which is the first
    // height. The header may thus have five or six lines.
    while (in >> key && !key.empty() && std::isalpha(static_cast<unsigned char>(key[0])) && in >> value) {
      header[key] = value;
    }
    EXPECT_EQ(header["ncols"], 4);
    EXPECT_EQ(header["nrows"], 3);
    // Half a cell of 2.0 west of the first node: 499999.25.
    EXPECT_EQ(header["xllcorner"], 500000.25 - 1.0);
    EXPECT_EQ(header["yllcorner"], 5000000.5 - 1.0);
    EXPECT_EQ(header["cellsize"], 2.0);
    // Counted before the lookup below, because operator[] would itself add a missing key.
    EXPECT_EQ(header.count("NODATA_value"), noData ? 1u : 0u);
    if (noData) {
      EXPECT_EQ(header["NODATA_value"], kNoData);
    }
  }
}

TEST(RasterGrid, LayoutOfTheNodes) {
  struct Case {
    const char* name;
    std::vector<Vector3> nodes;
    bool fits;
    std::size_t columns, rows;
    double topY;
  };
  // topY is the y of the uppermost nodes, not the edge of their cells: one column at y 5, 6 and 7
  // gives 7. Three nodes cannot fill rows of two, so the short last row is refused, as is an empty
  // list.
  const Case cases[] = {
      {"two rows of three",
       {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {0, 1, 1}, {1, 1, 1}, {2, 1, 1}},
       true,
       3,
       2,
       1},
      {"one row", {{0, 5, 1}, {1, 5, 1}}, true, 2, 1, 5},
      {"one column", {{0, 5, 1}, {0, 6, 1}, {0, 7, 1}}, true, 1, 3, 7},
      {"a short last row", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, false, 0, 0, 0},
      {"no nodes", {}, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PointList nodes;
    for (const Vector3& v : c.nodes) nodes.push_back(std::make_unique<Point25D>(Point25D{v.x, v.y, v.z}));
    RasterLayout layout;
    ASSERT_EQ(RasterLayoutOf(nodes, 1.0, layout), c.fits);
    // A refused list has no layout to compare; the zeros in those cases are never read.
    if (!c.fits) continue;
    EXPECT_EQ(layout.columns, c.columns);
    EXPECT_EQ(layout.rows, c.rows);
    EXPECT_EQ(layout.firstX, c.nodes.front().x);
    EXPECT_EQ(layout.firstY, c.nodes.front().y);
    EXPECT_EQ(layout.topY, c.topY);
  }
}

// What stands at the target before the write.
enum class Existing { Nothing, File, Folder };

// A write that fails says why, leaves no file of its own and keeps what was there.
TEST(RasterGrid, FailedWritesKeepTheTarget) {
  struct Case {
    const char* name;
    RasterFormat format;
    const char* target;  // in the scratch folder
    Existing existing;
    rlim_t sizeLimit;  // 0: none
  };
  const Case cases[] = {
      {"GeoTIFF into a missing folder", RasterFormat::GeoTiff, "none/grid.tif", Existing::Nothing, 0},
      {"ASCII grid into a missing folder", RasterFormat::EsriAscii, "none/grid.asc", Existing::Nothing, 0},
      {"GeoTIFF on a full disk", RasterFormat::GeoTiff, "grid.tif", Existing::File, 4096},
      {"ASCII grid on a full disk", RasterFormat::EsriAscii, "grid.asc", Existing::File, 4096},
      {"GeoTIFF over a folder", RasterFormat::GeoTiff, "folder.tif", Existing::Folder, 0},
  };
  // 20000 nodes take 160000 bytes as plain doubles, far more than the limit of 4096, so the write
  // fails part way.
  const PointList nodes = SurveyNodes(200, 100, 1.0);
  RasterLayout layout;
  ASSERT_TRUE(RasterLayoutOf(nodes, 1.0, layout));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchFolder folder;
    const std::string path = folder / c.target;
    if (c.existing == Existing::File) WriteBytes(path, "old");
    if (c.existing == Existing::Folder) std::filesystem::create_directory(path);
    // Taken after the target is set up, so that equality later means nothing was added or removed.
    const std::vector<std::string> before = FolderEntries(folder.Path());
    std::string failure;
    {
      // Optional, so that cases with a size of 0 run without a limit. It ends with the block,
      // before the checks read the folder.
      std::optional<testing::FileSizeLimit> limit;
      if (c.sizeLimit != 0) limit.emplace(c.sizeLimit);
      failure = WriteRasterGrid(path, nodes, layout, kNoData, c.format);
    }
    EXPECT_NE(failure, "");
    EXPECT_EQ(FolderEntries(folder.Path()), before);
    if (c.existing == Existing::File) {
      EXPECT_EQ(ReadBytes(path), "old");
    }
    // The list of names alone would not tell the folder from a file that had replaced it under the
    // same name.
    if (c.existing == Existing::Folder) {
      EXPECT_TRUE(std::filesystem::is_directory(path));
    }
  }
}

// The raster replaces its target as any saved file does: through a symbolic link, which
// stays, and keeping an existing file's permissions.
TEST(RasterGrid, ReplacesThroughLinksKeepingPermissions) {
  namespace fs = std::filesystem;
  const PointList nodes = SurveyNodes(20, 10, 1.0);
  RasterLayout layout;
  ASSERT_TRUE(RasterLayoutOf(nodes, 1.0, layout));
  for (const RasterFormat format : {RasterFormat::GeoTiff, RasterFormat::EsriAscii}) {
    const ScratchFolder folder;
    // The extension names neither format, so the format argument alone has to decide what is
    // written.
    const std::string real = folder / "surveys.grid";
    const std::string link = folder / "latest.grid";
    WriteBytes(real, "old");
    // Mode 0640 differs from the 0644 a new file gets under the usual umask and from the 0600 of a
    // mkstemp file, so permissions not carried over would show.
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A relative target, resolved from the folder of the link and not from the working directory.
    fs::create_symlink("surveys.grid", link);

    ASSERT_EQ(WriteRasterGrid(link, nodes, layout, kNoData, format), "");
    // Renaming a finished file onto the link's own path would replace the link and leave the old
    // bytes in surveys.grid.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "surveys.grid");
    EXPECT_NE(ReadBytes(real), "old");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"latest.grid", "surveys.grid"}));
  }
}

}  // namespace
}  // namespace varnelo
