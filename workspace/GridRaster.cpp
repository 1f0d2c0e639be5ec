#include "workspace/GridRaster.h"

namespace varnelo {

const char* RasterExtension(RasterFormat format) {
  return format == RasterFormat::GeoTiff ? ".tif" : ".asc";
}

std::string SaveGridRaster(const Workspace& ws, const std::string& path, RasterFormat format) {
  RasterLayout layout;
  std::string failure;
  if (!RasterLayoutOf(ws.m_gridPoints, ws.m_gridResolution, layout)) {
    failure = "the grid has no rows of nodes";
  } else {
    failure = WriteRasterGrid(path, ws.m_gridPoints, layout, ws.m_gridNoData, format);
  }
  if (failure.empty()) return failure;
  const char* kind = format == RasterFormat::GeoTiff ? "GeoTIFF" : "ASCII grid";
  // GDAL's texts can run over lines; the message stays one.
  for (char& c : failure) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return std::string("Error writing ") + kind + " file: " + path + ": " + failure;
}

}  // namespace varnelo
