/*
 * Writes the heights of one tile as a GeoTIFF and later joins the tiles of a plan into one output
 * raster. WriteTileRaster stores a tile under the name the plan gives it; MergeTileRasters
 * requires all of them to exist, describes their places in a VRT and has GDAL translate that into
 * a cloud-optimized GeoTIFF. Both derive coordinates from the plan's row and column positions
 * through GridTransform, so tiles and mosaic share one grid. The plan counts rows from the bottom
 * and raster files from the top, so each function turns the rows over. Both write to a temporary
 * name and rename only after GDAL has closed the file.
 */
#include "tiles/DemRaster.h"

#include <gdal_utils.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "gridfile/GdalSession.h"

namespace varnelo {

namespace {

// Seventeen significant digits are enough for a double to survive the trip through the VRT's text
// unchanged.
std::string Exact(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The grid's geotransform: the first column's x and the top row's y are node centres.
void GridTransform(const DemPlan& plan, double firstX, double topY, double transform[6]) {
  const double res = plan.settings.resolution;
  // GDAL's origin is the outer corner of the top left pixel, half a pixel away from the node at
  // its centre. With a resolution of 2, a first column at x = 0 and a top row at y = 8, the origin
  // is (-1, 9).
  transform[0] = firstX - res / 2.0;
  transform[1] = res;
  transform[2] = 0.0;
  transform[3] = topY + res / 2.0;
  transform[4] = 0.0;
  // Negative because the lines of the file run downwards while y grows upwards.
  transform[5] = -res;
}

std::string Replace(const std::string& temporary, const std::string& path) {
  if (std::rename(temporary.c_str(), path.c_str()) == 0) return {};
  // Taken before the removal, which could overwrite errno.
  const std::string failure = std::strerror(errno);
  std::remove(temporary.c_str());
  return failure;
}

}  // namespace

// heights.z must hold the tile's nodes row by row from the bottom, columns values to a row,
// because the rows are addressed by pointer arithmetic without a check.
std::string WriteTileRaster(const std::string& path, const DemPlan& plan, const TileHeights& heights) {
  const TileNodeRange& n = heights.nodes;
  const int columns = static_cast<int>(n.c1 - n.c0);
  const int rows = static_cast<int>(n.r1 - n.r0);
  if (columns <= 0 || rows <= 0) return "the tile has no nodes";
  QuietGdalErrors quiet;
  RegisterGdalDrivers();
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
  if (driver == nullptr) return "the GTiff driver is missing";
  const std::string temporary = path + ".part";
  {
    const char* options[] = {"COMPRESS=DEFLATE", "TILED=YES", "BIGTIFF=IF_SAFER", nullptr};
    GdalDataset dataset(
        driver->Create(temporary.c_str(), columns, rows, 1, GDT_Float64, const_cast<char**>(options)));
    if (!dataset) return QuietGdalErrors::Text("cannot create the tile's raster");
    // The positions of the whole grid are built even for one tile, so its corner comes from the
    // same running sums as its neighbours'; multiplying out from the lower left could differ in
    // the last bits.
    const std::vector<double> xs =
        GridColumnPositions(plan.lowerLeft, plan.upperRight, plan.settings.resolution);
    const std::vector<double> ys =
        GridRowPositions(plan.lowerLeft, plan.upperRight, plan.settings.resolution);
    double transform[6];
    // The topmost row of the tile is r1 - 1, as r1 itself is exclusive.
    GridTransform(plan, xs[static_cast<std::size_t>(n.c0)], ys[static_cast<std::size_t>(n.r1 - 1)],
                  transform);
    dataset->SetGeoTransform(transform);
    GDALRasterBand* band = dataset->GetRasterBand(1);
    band->SetNoDataValue(plan.settings.noData);
    // The file's first line is the tile's top row.
    for (int r = 0; r < rows; ++r) {
      const double* row =
          heights.z.data() + static_cast<std::size_t>(rows - 1 - r) * static_cast<std::size_t>(columns);
      if (band->RasterIO(GF_Write, 0, r, columns, 1, const_cast<double*>(row), columns, 1, GDT_Float64, 0,
                         0) != CE_None) {
        // The dataset is closed before its file is removed; closing it afterwards could still
        // write to it.
        dataset.reset();
        std::remove(temporary.c_str());
        return QuietGdalErrors::Text("cannot write the tile's raster");
      }
    }
  }
  // Tested after the dataset has been closed by the end of the block, because GDAL may write
  // buffered data, and fail, only then.
  if (QuietGdalErrors::Failed()) {
    std::remove(temporary.c_str());
    return QuietGdalErrors::Text("cannot write the tile's raster");
  }
  return Replace(temporary, path);
}

// Existence is checked for the whole plan before anything is written, so an unfinished set of
// tiles leaves an earlier output untouched. Only file names are tested, which suffices to tell
// finished tiles because a tile gets its name by the final rename.
std::string MergeTileRasters(const std::string& dir, const DemPlan& plan, const std::string& output,
                             bool float32) {
  const std::vector<double> xs =
      GridColumnPositions(plan.lowerLeft, plan.upperRight, plan.settings.resolution);
  const std::vector<double> ys = GridRowPositions(plan.lowerLeft, plan.upperRight, plan.settings.resolution);
  if (xs.empty() || ys.empty()) return "the grid has no nodes";
  std::string missing;
  std::int64_t missingCount = 0;
  for (std::int64_t tile = 0; tile < plan.TileCount(); ++tile) {
    if (std::filesystem::exists(TileRasterPath(dir, tile))) continue;
    // Counts every missing tile but names only the first ten, to keep the message short.
    if (++missingCount <= 10) missing += (missing.empty() ? "" : " ") + std::to_string(tile);
  }
  if (missingCount > 0) {
    return std::to_string(missingCount) + " tile(s) not made yet: " + missing +
           (missingCount > 10 ? " ..." : "");
  }

  double transform[6];
  // The mosaic's top row is the last of the grid, hence ys.back().
  GridTransform(plan, xs.front(), ys.back(), transform);
  std::ostringstream vrt;
  vrt << "<VRTDataset rasterXSize=\"" << plan.columns << "\" rasterYSize=\"" << plan.rows << "\">\n";
  vrt << "  <GeoTransform>";
  for (int i = 0; i < 6; ++i) vrt << (i ? ", " : "") << Exact(transform[i]);
  vrt << "</GeoTransform>\n";
  vrt << "  <VRTRasterBand dataType=\"Float64\" band=\"1\">\n";
  vrt << "    <NoDataValue>" << Exact(plan.settings.noData) << "</NoDataValue>\n";
  for (std::int64_t tile = 0; tile < plan.TileCount(); ++tile) {
    const TileNodeRange n = TileNodesOf(plan, tile);
    const std::int64_t w = n.c1 - n.c0;
    const std::int64_t h = n.r1 - n.r0;
    vrt << "    <SimpleSource>\n";
    // Relative to the VRT, which lies in the plan's directory, so the directory can be moved as a
    // whole.
    vrt << "      <SourceFilename relativeToVRT=\"1\">tiles/" << tile << ".tif</SourceFilename>\n";
    vrt << "      <SourceBand>1</SourceBand>\n";
    // Stating size, type and block layout here lets GDAL open the VRT without opening each tile
    // first. They must match what WriteTileRaster creates.
    vrt << "      <SourceProperties RasterXSize=\"" << w << "\" RasterYSize=\"" << h
        << "\" DataType=\"Float64\" BlockXSize=\"256\" BlockYSize=\"256\"/>\n";
    vrt << "      <SrcRect xOff=\"0\" yOff=\"0\" xSize=\"" << w << "\" ySize=\"" << h << "\"/>\n";
    vrt << "      <DstRect xOff=\"" << n.c0 << "\" yOff=\"" << plan.rows - n.r1 << "\" xSize=\"" << w
        << "\" ySize=\"" << h << "\"/>\n";
    vrt << "    </SimpleSource>\n";
  }
  vrt << "  </VRTRasterBand>\n</VRTDataset>\n";
  const std::string vrtPath = dir + "/tiles.vrt";
  {
    // The block closes the file before GDAL opens it by name below.
    std::ofstream file(vrtPath, std::ios::binary | std::ios::trunc);
    file << vrt.str();
    if (!file.flush()) return "cannot write " + vrtPath;
  }

  QuietGdalErrors quiet;
  RegisterGdalDrivers();
  GdalDataset source(static_cast<GDALDataset*>(GDALOpen(vrtPath.c_str(), GA_ReadOnly)));
  if (!source) return QuietGdalErrors::Text("cannot open the tiles' VRT");
  std::vector<const char*> arguments = {"-of", "COG", "-co", "COMPRESS=DEFLATE", "-co", "BIGTIFF=IF_SAFER"};
  if (float32) {
    arguments.push_back("-ot");
    arguments.push_back("Float32");
  }
  // GDAL reads the arguments up to a null pointer, so this must stay the last entry.
  arguments.push_back(nullptr);
  GDALTranslateOptions* options = GDALTranslateOptionsNew(const_cast<char**>(arguments.data()), nullptr);
  if (options == nullptr) return QuietGdalErrors::Text("GDAL refused the translation's options");
  const std::string temporary = output + ".part";
  int usageError = FALSE;
  GDALDatasetH result =
      GDALTranslate(temporary.c_str(), GDALDataset::ToHandle(source.get()), options, &usageError);
  // Freed before the result is looked at, so that success and failure both release the options.
  GDALTranslateOptionsFree(options);
  if (result == nullptr) {
    std::remove(temporary.c_str());
    return QuietGdalErrors::Text("cannot write the GeoTIFF");
  }
  // Closing completes the output, so errors are asked for once more afterwards, before the rename
  // puts it in place.
  GDALClose(result);
  if (QuietGdalErrors::Failed()) {
    std::remove(temporary.c_str());
    return QuietGdalErrors::Text("cannot write the GeoTIFF");
  }
  return Replace(temporary, output);
}

}  // namespace varnelo
