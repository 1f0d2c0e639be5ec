/*
 * Writes the workspace's grid points as raster files and turns each failure into a one-line
 * message. The single save works out the row and column layout from the points, then hands layout
 * and points to the raster writer; the batch save calls it once for each format, with names
 * derived from the DXF path.
 */
#include "workspace/GridRaster.h"

#include <utility>

#include "gridfile/GridFile.h"

namespace varnelo {

const char* RasterExtension(RasterFormat format) {
  return format == RasterFormat::GeoTiff ? ".tif" : ".asc";
}

std::string SaveGridRaster(const Workspace& ws, const std::string& path, RasterFormat format) {
  RasterLayout layout;
  std::string failure;
  // The grid as it was made, whatever the Create parameters hold now.
  const GridSampling& sampling = ws.m_gridSampling;
  // Without a layout there is nothing to place the nodes by, so the writer is not called and no
  // file is begun.
  if (!RasterLayoutOf(ws.m_gridPoints, sampling.resolution, layout)) {
    failure = "the grid nodes form no complete rows";
  } else {
    failure = WriteRasterGrid(path, ws.m_gridPoints, layout, sampling.noData, format);
  }
  if (failure.empty()) return failure;
  const char* kind = format == RasterFormat::GeoTiff ? "GeoTIFF" : "ASCII grid";
  // GDAL's texts can run over lines; the message stays one.
  for (char& c : failure) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return std::string("Error writing ") + kind + " file: " + path + ": " + failure;
}

std::vector<std::string> SaveGridRastersBeside(const Workspace& ws, const std::string& dxfPath,
                                               const std::vector<RasterFormat>& formats,
                                               std::vector<std::string>* written) {
  std::vector<std::string> messages;
  std::string xyzPath;
  if (ws.m_gridPoints.empty() || !MakeXyzPath(dxfPath, xyzPath)) return messages;
  // Drops the four characters of the extension: "site.xyz" gives "site", and so "site.tif" or
  // "site.asc".
  const std::string stem = xyzPath.substr(0, xyzPath.size() - 4);  // without ".xyz"
  for (const RasterFormat format : formats) {
    const std::string path = stem + RasterExtension(format);
    std::string failure = SaveGridRaster(ws, path, format);
    // A failed format only adds its message; the remaining formats are still tried.
    if (!failure.empty()) {
      messages.push_back(std::move(failure));
    } else if (written != nullptr) {
      written->push_back(path);
    }
  }
  return messages;
}

}  // namespace varnelo
