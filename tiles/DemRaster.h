#pragma once

#include <string>

#include "tiles/DemPlan.h"
#include "tiles/TileSampler.h"

namespace varnelo {

// Writes a tile's heights as a GeoTIFF of one Float64 band at its place in the grid (north
// up, each node the centre of a cell, the plan's NODATA declared), under a temporary name
// that replaces path only when complete. Returns GDAL's error text, empty on success.
std::string WriteTileRaster(const std::string& path, const DemPlan& plan, const TileHeights& heights);

// Joins the tiles' rasters of the plan in DIR into one cloud-optimized GeoTIFF (tiled,
// compressed, with overviews): a VRT of the tiles (DIR/tiles.vrt) translated by GDAL, to a
// temporary name beside output that replaces it only when complete. float32 stores the
// heights as Float32. Returns the error text, empty on success; a missing tile is named.
std::string MergeTileRasters(const std::string& dir, const DemPlan& plan, const std::string& output,
                             bool float32);

}  // namespace varnelo
