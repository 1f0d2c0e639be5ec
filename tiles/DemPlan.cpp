/*
 * Lays out the grid of an elevation model, divides it into tiles and stores the plan as text.
 * LayOutDemGrid settles corners, node counts and tile counts from the settings and the welded
 * points' figures, which must be filled in first. SaveDemPlan writes the result with one keyword
 * per line, and LoadDemPlan rebuilds the same plan in each job. The two position functions are the
 * one source of node coordinates, so the counts here and the coordinates computed elsewhere agree.
 * TileNodesOf then derives a tile's share of the nodes from the plan alone.
 */
#include "tiles/DemPlan.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "processing/Grid.h"
#include "processing/GridCorners.h"
#include "tiles/DemLines.h"

namespace varnelo {

namespace {

// Hexadecimal floating point loses no bits, so a job computes with the same doubles as the
// planner; 0.5 becomes 0x1p-1.
std::string Hex(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// Uses strtod because stream extraction does not dependably read hexadecimal floats; it also
// accepts the "inf" that an infinite value is written as. The whole word must be consumed, so
// trailing characters make the read fail.
bool ReadNumber(std::istringstream& line, double& value) {
  std::string word;
  if (!(line >> word)) return false;
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  return end != nullptr && *end == '\0';
}

template <typename Integer>
bool ReadInteger(std::istringstream& line, Integer& value) {
  return static_cast<bool>(line >> value);
}

}  // namespace

// The upper bound is exclusive: from 0 to 10 at a resolution of 2 the columns are 0, 2, 4, 6 and
// 8. Repeated addition accumulates rounding, so computing a position as start plus index times
// resolution could give a slightly different value or count.
std::vector<double> GridColumnPositions(const Vector3& lowerLeft, const Vector3& upperRight,
                                        double resolution) {
  std::vector<double> xs;
  // Corners that span no height give no columns either, so such a grid is empty in both
  // directions.
  if (!(upperRight.y > lowerLeft.y)) return xs;
  for (double x = lowerLeft.x; x < upperRight.x; x += resolution) {
    xs.push_back(x);
    if (!(x + resolution > x)) break;  // a resolution below the spacing of doubles at x
  }
  return xs;
}

std::vector<double> GridRowPositions(const Vector3& lowerLeft, const Vector3& upperRight, double resolution) {
  std::vector<double> ys;
  if (!(upperRight.y > lowerLeft.y)) return ys;
  double y = lowerLeft.y;
  do {
    ys.push_back(y);
    // When adding the resolution no longer changes y, the loop would not end; it stops with the
    // row already recorded.
    if (!(y + resolution > y)) break;
    y += resolution;
  } while (y < upperRight.y);
  return ys;
}

// Returns false before the tile fields are set when there is nothing to lay out, so they are
// meaningful only after true. Without usable corners in the settings it needs plan.data, and
// without a tile size it needs plan.points too.
bool LayOutDemGrid(DemPlan& plan) {
  const DemSettings& s = plan.settings;
  if (s.lowerLeft && s.upperRight && !IsAllPoints(*s.lowerLeft, *s.upperRight)) {
    plan.lowerLeft = *s.lowerLeft;
    plan.upperRight = *s.upperRight;
  } else {
    if (plan.data.Empty()) return false;
    plan.lowerLeft = {plan.data.minX, plan.data.minY, 0.0};
    plan.upperRight = {plan.data.maxX, plan.data.maxY, 0.0};
  }
  // Checked before the positions are built, since those take one double for each column and row.
  if (!GridSizeFits(plan.upperRight.x - plan.lowerLeft.x, plan.upperRight.y - plan.lowerLeft.y,
                    s.resolution)) {
    return false;
  }
  plan.columns =
      static_cast<std::int64_t>(GridColumnPositions(plan.lowerLeft, plan.upperRight, s.resolution).size());
  plan.rows =
      static_cast<std::int64_t>(GridRowPositions(plan.lowerLeft, plan.upperRight, s.resolution).size());
  if (plan.columns == 0 || plan.rows == 0) return false;
  double tileSize = s.tileSize;
  if (!(tileSize > 0.0)) {
    // The density is that of the data's box, not of the grid. At 2 points per square metre, 500000
    // / 2 = 250000 square metres gives a side of 500. A box without area gives density 0 and an
    // infinite side, which ends as very large tiles.
    const double area = (plan.data.maxX - plan.data.minX) * (plan.data.maxY - plan.data.minY);
    const double density = area > 0.0 ? static_cast<double>(plan.points) / area : 0.0;
    tileSize = density > 0.0 ? std::sqrt(kDemTilePoints / density) : std::numeric_limits<double>::infinity();
  }
  // Rounds to whole nodes: a side of 500 at resolution 2 is 250 nodes, and anything that rounds to
  // 0 becomes 1. The cap at 1e9 keeps an infinite side convertible to an integer.
  const double perTile = std::floor(tileSize / s.resolution + 0.5);
  plan.nodesPerTile = perTile >= 1.0 ? static_cast<std::int64_t>(std::min(perTile, 1e9)) : 1;
  // Rounds up so that the remainder gets a tile of its own: 600 columns at 250 per tile give (600
  // + 249) / 250 = 3 tiles.
  plan.tilesX = (plan.columns + plan.nodesPerTile - 1) / plan.nodesPerTile;
  plan.tilesY = (plan.rows + plan.nodesPerTile - 1) / plan.nodesPerTile;
  return true;
}

// The last tile of a row or column is clipped to the grid. With 600 columns, 250 nodes per tile
// and 3 tiles across, tile 4 is the second in the second row and has columns 250 to 499, while
// tile 2 has only 500 to 599.
TileNodeRange TileNodesOf(const DemPlan& plan, std::int64_t tile) {
  const std::int64_t tx = tile % plan.tilesX;
  const std::int64_t ty = tile / plan.tilesX;
  const std::int64_t k = plan.nodesPerTile;
  return {tx * k, std::min((tx + 1) * k, plan.columns), ty * k, std::min((ty + 1) * k, plan.rows)};
}

// The corners asked for in the settings are not written, only those the layout settled on, so a
// loaded plan has plan.lowerLeft and plan.upperRight but no corners in its settings.
bool SaveDemPlan(const std::string& dir, const DemPlan& plan) {
  const DemSettings& s = plan.settings;
  std::ostringstream out;
  out << "resolution " << Hex(s.resolution) << "\n";
  out << "nodata " << Hex(s.noData) << "\n";
  out << "tile_size " << Hex(s.tileSize) << "\n";
  out << "weld_tolerance " << Hex(s.weldTolerance) << "\n";
  out << "zero_substitute " << (s.substituteZeroZ ? 1 : 0) << " " << Hex(s.zeroZSubstitute) << "\n";
  out << "bin_size " << Hex(plan.binSize) << "\n";
  out << "data " << Hex(plan.data.minX) << " " << Hex(plan.data.minY) << " " << Hex(plan.data.maxX) << " "
      << Hex(plan.data.maxY) << "\n";
  out << "points " << plan.points << "\n";
  out << "corners " << Hex(plan.lowerLeft.x) << " " << Hex(plan.lowerLeft.y) << " " << Hex(plan.upperRight.x)
      << " " << Hex(plan.upperRight.y) << "\n";
  out << "nodes " << plan.columns << " " << plan.rows << "\n";
  out << "tiles " << plan.nodesPerTile << " " << plan.tilesX << " " << plan.tilesY << "\n";
  // Bins and hull points take one line each and are read back by appending, so the hull keeps its
  // direction.
  for (const BinKey& key : plan.bins) out << "bin " << key.ix << " " << key.iy << "\n";
  for (const PlanarPoint& p : plan.hull) out << "hull " << Hex(p.x) << " " << Hex(p.y) << "\n";
  // The plan appears last: a job that finds it finds its lines too.
  if (!SaveDemLines(dir, plan)) return false;
  const std::string path = dir + "/plan.txt";
  const std::string temporary = path + ".part";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file.flush()) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

std::string LoadDemPlan(const std::string& dir, DemPlan& plan) {
  std::ifstream file(dir + "/plan.txt", std::ios::binary);
  if (!file) return "no plan in " + dir;
  // Starts from a blank plan, since bins and hull points are appended and would otherwise add to
  // what the caller passed in.
  plan = DemPlan{};
  DemSettings& s = plan.settings;
  std::string text;
  bool complete = false;
  while (std::getline(file, text)) {
    std::istringstream line(text);
    std::string key;
    line >> key;
    bool ok = true;
    if (key == "resolution") {
      ok = ReadNumber(line, s.resolution);
    } else if (key == "nodata") {
      ok = ReadNumber(line, s.noData);
    } else if (key == "tile_size") {
      ok = ReadNumber(line, s.tileSize);
    } else if (key == "weld_tolerance") {
      ok = ReadNumber(line, s.weldTolerance);
    } else if (key == "zero_substitute") {
      int on = 0;
      ok = ReadInteger(line, on) && ReadNumber(line, s.zeroZSubstitute);
      s.substituteZeroZ = on != 0;
    } else if (key == "bin_size") {
      ok = ReadNumber(line, plan.binSize);
    } else if (key == "data") {
      ok = ReadNumber(line, plan.data.minX) && ReadNumber(line, plan.data.minY) &&
           ReadNumber(line, plan.data.maxX) && ReadNumber(line, plan.data.maxY);
    } else if (key == "points") {
      ok = ReadInteger(line, plan.points);
    } else if (key == "corners") {
      ok = ReadNumber(line, plan.lowerLeft.x) && ReadNumber(line, plan.lowerLeft.y) &&
           ReadNumber(line, plan.upperRight.x) && ReadNumber(line, plan.upperRight.y);
    } else if (key == "nodes") {
      ok = ReadInteger(line, plan.columns) && ReadInteger(line, plan.rows);
    } else if (key == "tiles") {
      ok = ReadInteger(line, plan.nodesPerTile) && ReadInteger(line, plan.tilesX) &&
           ReadInteger(line, plan.tilesY);
      // The tiles line marks the plan as complete. Lines with an unknown keyword are passed over.
      complete = ok;
    } else if (key == "bin") {
      BinKey bin;
      ok = ReadInteger(line, bin.ix) && ReadInteger(line, bin.iy);
      plan.bins.push_back(bin);
    } else if (key == "hull") {
      PlanarPoint p{};
      ok = ReadNumber(line, p.x) && ReadNumber(line, p.y);
      plan.hull.push_back(p);
    }
    if (!ok) return "the plan in " + dir + " cannot be read: " + text;
  }
  // These values are divisors or step widths later on: TileNodesOf divides by tilesX and BinIndex
  // by binSize. Writing the tests on doubles as "not greater than 0" also refuses NaN.
  if (!complete || plan.tilesX <= 0 || plan.tilesY <= 0 || plan.nodesPerTile <= 0 || !(plan.binSize > 0.0) ||
      !(s.resolution > 0.0)) {
    return "the plan in " + dir + " is incomplete";
  }
  return LoadDemLines(dir, plan);
}

std::string RawBinPath(const std::string& dir, BinKey key) {
  return dir + "/bins/" + std::to_string(key.ix) + "_" + std::to_string(key.iy) + ".pts";
}

std::string WeldedBinPath(const std::string& dir, BinKey key) {
  return dir + "/welded/" + std::to_string(key.ix) + "_" + std::to_string(key.iy) + ".pts";
}

// MergeTileRasters writes this same name, relative to the directory, into its VRT; the two must
// change together.
std::string TileRasterPath(const std::string& dir, std::int64_t tile) {
  return dir + "/tiles/" + std::to_string(tile) + ".tif";
}

}  // namespace varnelo
