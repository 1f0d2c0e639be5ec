#pragma once

#include <string>
#include <vector>

#include "gridfile/RasterGrid.h"
#include "workspace/Workspace.h"

namespace varnelo {

// The extension of a raster grid file of the format: ".tif" or ".asc".
const char* RasterExtension(RasterFormat format);

// Writes the workspace's grid points as a raster of the format (WriteRasterGrid), laid out
// and with the NODATA value declared as the Create that made them sampled them
// (m_gridSampling). Returns the message to show, one line naming
// the file ("Error writing GeoTIFF file: PATH: why"), empty on success.
std::string SaveGridRaster(const Workspace& ws, const std::string& path, RasterFormat format);

// The desktop program's Save: a raster of each format asked for, in that order, beside the
// grid file (its name with ".tif" or ".asc" in place of ".xyz"), when the workspace has grid
// points. Returns the messages to show, in order; written, when given, receives the paths of
// the files written.
std::vector<std::string> SaveGridRastersBeside(const Workspace& ws, const std::string& dxfPath,
                                               const std::vector<RasterFormat>& formats,
                                               std::vector<std::string>* written = nullptr);

}  // namespace varnelo
