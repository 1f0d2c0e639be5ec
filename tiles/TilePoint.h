#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varnelo {

// One input point in a bin file: its position and its place in the order the inputs gave
// it, which the weld follows (an earlier point wins).
struct TilePoint {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  std::uint64_t order = 0;
};

// The order of the first polyline vertex: every input's points come before every polyline
// vertex, as a load welds its points before its polylines.
inline constexpr std::uint64_t kPolylineOrderBase = std::uint64_t{1} << 62;

// Appends the points to the file at path as raw records. False when it cannot be written.
bool AppendTilePoints(const std::string& path, const std::vector<TilePoint>& points);
// Appends the records of the file at path to points. A file that does not exist holds none;
// false when it exists but cannot be read whole.
bool ReadTilePoints(const std::string& path, std::vector<TilePoint>& points);

}  // namespace varnelo
