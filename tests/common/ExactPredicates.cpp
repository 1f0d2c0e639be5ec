/*
 * Returns signs of integer determinants, with coordinates taken relative to one point to keep the
 * factors small.
 */
#include "tests/common/ExactPredicates.h"

namespace varnelo::testing {

int Turn(const LatticePoint& a, const LatticePoint& b, const LatticePoint& c) {
  const Big det = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
  return det > 0 ? 1 : (det < 0 ? -1 : 0);
}

int InCircle(const LatticePoint& a, const LatticePoint& b, const LatticePoint& c, const LatticePoint& d) {
  // With a (0, 0), b (2, 0), c (0, 2) and d (1, 1), the squared lengths are 2 and det is 8:
  // inside. Clockwise corners would flip the sign.
  const Big adx = a[0] - d[0], ady = a[1] - d[1], bdx = b[0] - d[0], bdy = b[1] - d[1];
  const Big cdx = c[0] - d[0], cdy = c[1] - d[1];
  const Big la = adx * adx + ady * ady, lb = bdx * bdx + bdy * bdy, lc = cdx * cdx + cdy * cdy;
  const Big det = adx * (bdy * lc - lb * cdy) - ady * (bdx * lc - lb * cdx) + la * (bdx * cdy - bdy * cdx);
  return det > 0 ? 1 : (det < 0 ? -1 : 0);
}

}  // namespace varnelo::testing
