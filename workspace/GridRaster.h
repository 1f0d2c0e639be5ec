#pragma once

#include <string>

#include "gridfile/RasterGrid.h"
#include "workspace/Workspace.h"

namespace varnelo {

// The extension of a raster grid file of the format: ".tif" or ".asc".
const char* RasterExtension(RasterFormat format);

// Writes the workspace's grid points as a raster of the format (WriteRasterGrid), the
// workspace's NODATA declared when it has one. Returns the message to show, one line naming
// the file ("Error writing GeoTIFF file: PATH: why"), empty on success.
std::string SaveGridRaster(const Workspace& ws, const std::string& path, RasterFormat format);

}  // namespace varnelo
