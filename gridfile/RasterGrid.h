#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "geometry/InputData.h"

namespace varnelo {

// The raster formats a GIS opens directly.
enum class RasterFormat { GeoTiff, EsriAscii };

// Where the grid's nodes lie: `columns` nodes per row, `rows` rows, the first node at
// (firstX, firstY), the last row at topY, `resolution` apart. Each node is the centre of
// one raster cell.
struct RasterLayout {
  std::size_t columns = 0;
  std::size_t rows = 0;
  double firstX = 0.0;
  double firstY = 0.0;
  double topY = 0.0;
  double resolution = 0.0;
};

// The layout of nodes made as CreateGrid makes them: rows from the lower left upward, each
// from left to right, every row with the same x positions. A row ends where y changes, so
// the counts are those of the nodes actually made (the dialog's rows and columns are the
// truncated quotients and can be one less). False when the nodes do not form such rows.
bool RasterLayoutOf(const PointList& nodes, double resolution, RasterLayout& layout);

// Writes the nodes as a north-up raster of one Float64 band, the first row of the file
// being the last row of nodes. The geotransform is (firstX - res/2, res, 0, topY + res/2,
// 0, -res). noData, when given, is declared as the band's NODATA value; without it none is
// declared. The file goes to a temporary name beside the target and replaces it only when
// complete. Returns GDAL's error text, empty on success.
std::string WriteRasterGrid(const std::string& path, const PointList& nodes, const RasterLayout& layout,
                            std::optional<double> noData, RasterFormat format);

}  // namespace varnelo
