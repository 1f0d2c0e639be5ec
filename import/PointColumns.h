#pragma once

#include <cstddef>
#include <string>

namespace varnelo {

// Which fields of a point file's line hold X, Y and Z (from 0). A line must have at least
// `needed` fields, the last of them the rightmost of the three; fields after it are not read.
struct PointColumns {
  std::size_t x = 0;
  std::size_t y = 1;
  std::size_t z = 2;
  std::size_t needed = 3;
};

// Reads a column order, one letter a column in any case: E or X easting, N or Y northing,
// Z height, P point number, D description, "-" a column to skip ("PNEZD", "PENZD", "XYZ",
// "-XYZ"). P, D and "-" are not read. The order names X, Y and Z once each. False with the
// message that says what is wrong with it (naming `--columns`) otherwise.
bool ParseColumnOrder(const std::string& order, PointColumns& columns, std::string& message);

}  // namespace varnelo
