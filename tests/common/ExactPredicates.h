#pragma once

#include <array>

namespace varnelo::testing {

// Exact predicates on integer coordinates, for checking the build's own floating-point
// predicates: test points are a base plus whole multiples of a power of two, so their
// lattice numbers stand for them exactly. Differences below 2^24 keep every product exact.
using Big = __int128;
using LatticePoint = std::array<Big, 2>;

// > 0 when a, b, c turn counter-clockwise, < 0 clockwise, 0 when collinear.
int Turn(const LatticePoint& a, const LatticePoint& b, const LatticePoint& c);
// > 0 when d lies strictly inside the circle through a, b, c (counter-clockwise), 0 on it.
int InCircle(const LatticePoint& a, const LatticePoint& b, const LatticePoint& c, const LatticePoint& d);

}  // namespace varnelo::testing
