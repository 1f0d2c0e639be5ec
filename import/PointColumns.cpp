/*
 * Turns a column order into field indices by noting the position of each axis letter. One pass
 * fills three slots, where kNone means not seen yet, and columns is written only after all three
 * are found, so a refused order leaves it unchanged.
 */
#include "import/PointColumns.h"

#include <algorithm>
#include <cctype>

namespace varnelo {

bool ParseColumnOrder(const std::string& order, PointColumns& columns, std::string& message) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t x = kNone, y = kNone, z = kNone;
  const std::string named = "--columns " + order + ": ";
  for (std::size_t i = 0; i < order.size(); ++i) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(order[i])));
    std::size_t* slot = nullptr;
    const char* axis = nullptr;
    switch (letter) {
      case 'E':
      case 'X':
        slot = &x, axis = "X (E or X)";
        break;
      case 'N':
      case 'Y':
        slot = &y, axis = "Y (N or Y)";
        break;
      case 'Z':
        slot = &z, axis = "Z";
        break;
      case 'P':
      case 'D':
      case '-':
        // Moves on to the next letter, so a skipped column still takes up an index.
        continue;
      default:
        message = named + "'" + order[i] +
                  "' is not a column letter (P point number, N northing, E easting, Z height, D description, "
                  "X, Y, - a column to skip)";
        return false;
    }
    if (*slot != kNone) {
      message = named + "two columns for " + axis;
      return false;
    }
    *slot = i;
  }
  const char* missing = x == kNone ? "X (E or X)" : y == kNone ? "Y (N or Y)" : z == kNone ? "Z" : nullptr;
  if (missing != nullptr) {
    message = named + "no column for " + missing;
    return false;
  }
  columns.x = x;
  columns.y = y;
  columns.z = z;
  // "PNEZD" gives y 1, x 2 and z 3, so needed is 4 and a line may lack its description.
  columns.needed = std::max({x, y, z}) + 1;
  return true;
}

}  // namespace varnelo
