#pragma once

// Opens a raster file with GDAL, as a GIS would, for tests that check what our writers made:
// its size, geotransform, NODATA declaration and band values. Needs GDAL::GDAL.

#include <cpl_conv.h>
#include <gdal.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/InputData.h"
#include "geometry/Vector3.h"

namespace varnelo::testing {

struct ReadRaster {
  bool opened = false;
  std::string driver;
  int columns = 0;
  int rows = 0;
  double transform[6] = {};
  std::optional<double> noData;
  std::vector<double> values;  // row-major, the first row the northernmost

  double At(int column, int row) const {
    return values[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                  static_cast<std::size_t>(column)];
  }
  // The centre of a cell through the geotransform.
  double CentreX(int column, int row) const {
    return transform[0] + (column + 0.5) * transform[1] + (row + 0.5) * transform[2];
  }
  double CentreY(int column, int row) const {
    return transform[3] + (column + 0.5) * transform[4] + (row + 0.5) * transform[5];
  }
};

inline ReadRaster OpenRaster(const std::string& path) {
  GDALAllRegister();
  // The ASCII grid reader takes Float32 for decimals unless told: the file holds the
  // doubles' digits, and the tests compare them all.
  CPLSetConfigOption("AAIGRID_DATATYPE", "Float64");
  ReadRaster read;
  const std::unique_ptr<void, void (*)(GDALDatasetH)> dataset(GDALOpen(path.c_str(), GA_ReadOnly), GDALClose);
  if (!dataset || GDALGetRasterCount(dataset.get()) != 1) return read;
  read.driver = GDALGetDriverShortName(GDALGetDatasetDriver(dataset.get()));
  read.columns = GDALGetRasterXSize(dataset.get());
  read.rows = GDALGetRasterYSize(dataset.get());
  if (GDALGetGeoTransform(dataset.get(), read.transform) != CE_None) return read;
  GDALRasterBandH band = GDALGetRasterBand(dataset.get(), 1);
  int hasNoData = 0;
  const double noData = GDALGetRasterNoDataValue(band, &hasNoData);
  if (hasNoData) read.noData = noData;
  read.values.resize(static_cast<std::size_t>(read.columns) * static_cast<std::size_t>(read.rows));
  if (GDALRasterIO(band, GF_Read, 0, 0, read.columns, read.rows, read.values.data(), read.columns, read.rows,
                   GDT_Float64, 0, 0) != CE_None) {
    return read;
  }
  read.opened = true;
  return read;
}

// The nodes of an .xyz grid file (header line skipped), in the file's order.
inline std::vector<Vector3> ReadXyzNodes(const std::string& bytes) {
  std::vector<Vector3> nodes;
  std::istringstream in(bytes);
  std::string line;
  std::getline(in, line);
  Vector3 node{};
  while (in >> node.x >> node.y >> node.z) nodes.push_back(node);
  return nodes;
}

// Checks that the raster holds the nodes (rows from the lower left, `columns` per row) north
// up, one per cell centre: positions within `position` through the geotransform, values
// within `value`.
inline void ExpectRasterHoldsNodes(const ReadRaster& raster, const std::vector<Vector3>& nodes, int columns,
                                   double position, double value) {
  ASSERT_TRUE(raster.opened);
  ASSERT_EQ(raster.columns, columns);
  ASSERT_EQ(static_cast<std::size_t>(raster.columns) * static_cast<std::size_t>(raster.rows), nodes.size());
  for (int row = 0; row < raster.rows; ++row) {
    for (int column = 0; column < raster.columns; ++column) {
      const Vector3& node = nodes[static_cast<std::size_t>((raster.rows - 1 - row) * columns + column)];
      SCOPED_TRACE(::testing::Message() << "cell " << column << ", " << row);
      EXPECT_NEAR(raster.CentreX(column, row), node.x, position);
      EXPECT_NEAR(raster.CentreY(column, row), node.y, position);
      EXPECT_NEAR(raster.At(column, row), node.z, value);
    }
  }
}

}  // namespace varnelo::testing
