#include "gridfile/RasterGrid.h"

#include "gridfile/GdalSession.h"
#include "support/ReplacementTarget.h"

#include <gdal_priv.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace varnelo {

namespace {

// Fills a dataset of layout's size with the nodes, north up.
std::string FillBand(GDALDataset& dataset, const PointList& nodes, const RasterLayout& layout,
                     std::optional<double> noData) {
  const double res = layout.resolution;
  double transform[6] = {layout.firstX - res / 2.0, res, 0.0, layout.topY + res / 2.0, 0.0, -res};
  if (dataset.SetGeoTransform(transform) != CE_None)
    return QuietGdalErrors::Text("cannot set the geotransform");
  GDALRasterBand* band = dataset.GetRasterBand(1);
  if (noData && band->SetNoDataValue(*noData) != CE_None) return QuietGdalErrors::Text("cannot set NODATA");
  std::vector<double> line(layout.columns);
  for (std::size_t row = 0; row < layout.rows; ++row) {
    // The nodes' rows go upward, the raster's downward.
    const std::size_t first = (layout.rows - 1 - row) * layout.columns;
    for (std::size_t column = 0; column < layout.columns; ++column) line[column] = nodes[first + column]->z;
    if (band->RasterIO(GF_Write, 0, static_cast<int>(row), static_cast<int>(layout.columns), 1, line.data(),
                       static_cast<int>(layout.columns), 1, GDT_Float64, 0, 0, nullptr) != CE_None) {
      return QuietGdalErrors::Text("cannot write a row");
    }
  }
  return {};
}

// Writes the raster under path, a fresh name; empty on success.
std::string WriteDataset(const std::string& path, const PointList& nodes, const RasterLayout& layout,
                         std::optional<double> noData, RasterFormat format) {
  const int columns = static_cast<int>(layout.columns);
  const int rows = static_cast<int>(layout.rows);
  if (format == RasterFormat::GeoTiff) {
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    if (driver == nullptr) return "the GTiff driver is missing";
    // Large grids exceed the 4 GB of a classic TIFF.
    const char* options[] = {"BIGTIFF=IF_SAFER", nullptr};
    GdalDataset dataset(
        driver->Create(path.c_str(), columns, rows, 1, GDT_Float64, const_cast<char**>(options)));
    if (!dataset) return QuietGdalErrors::Text("cannot create the file");
    std::string failure = FillBand(*dataset, nodes, layout, noData);
    if (!failure.empty()) return failure;
    dataset.reset();  // the close writes what is still cached
    return QuietGdalErrors::Failed() ? QuietGdalErrors::Text("cannot write the file") : std::string();
  }
  // The ESRI ASCII grid driver only copies a whole dataset: the raster is made in memory
  // first.
  GDALDriver* memory = GetGDALDriverManager()->GetDriverByName("MEM");
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("AAIGrid");
  if (memory == nullptr || driver == nullptr) return "the AAIGrid driver is missing";
  GdalDataset source(memory->Create("", columns, rows, 1, GDT_Float64, nullptr));
  if (!source) return QuietGdalErrors::Text("cannot make the raster in memory");
  std::string failure = FillBand(*source, nodes, layout, noData);
  if (!failure.empty()) return failure;
  GdalDataset copy(driver->CreateCopy(path.c_str(), source.get(), FALSE, nullptr, nullptr, nullptr));
  if (!copy) return QuietGdalErrors::Text("cannot create the file");
  copy.reset();
  return QuietGdalErrors::Failed() ? QuietGdalErrors::Text("cannot write the file") : std::string();
}

}  // namespace

bool RasterLayoutOf(const PointList& nodes, double resolution, RasterLayout& layout) {
  if (nodes.empty()) return false;
  std::size_t columns = 1;
  while (columns < nodes.size() && nodes[columns]->y == nodes[0]->y) ++columns;
  if (nodes.size() % columns != 0) return false;
  layout.columns = columns;
  layout.rows = nodes.size() / columns;
  layout.firstX = nodes.front()->x;
  layout.firstY = nodes.front()->y;
  layout.topY = nodes.back()->y;
  layout.resolution = resolution;
  return true;
}

std::string WriteRasterGrid(const std::string& path, const PointList& nodes, const RasterLayout& layout,
                            std::optional<double> noData, RasterFormat format) {
  if (layout.columns == 0 || layout.rows == 0 || nodes.size() < layout.columns * layout.rows) {
    return "the grid has no nodes";
  }
  QuietGdalErrors quiet;
  RegisterGdalDrivers();  // quietly too: a plugin that fails to load is none of the user's business
  CPLErrorReset();
  // GDAL writes the file under the temporary name, which takes the target's place once the
  // driver has closed it whole.
  ReplacementTarget target;
  if (target.Create(path) != ReplacementTarget::Prepared::kReady) return "cannot create the file";
  const std::string temporary = target.TemporaryPath();
  std::string failure = WriteDataset(temporary, nodes, layout, noData, format);
  if (failure.empty() && !target.Commit()) failure = "cannot write the file";
  if (!failure.empty()) {
    // Whatever the driver left under the temporary name goes too.
    target.Discard();
  }
  return failure;
}

}  // namespace varnelo
