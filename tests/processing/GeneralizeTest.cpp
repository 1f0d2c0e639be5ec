/*
 * Checks the thinning of polylines by the farthest point from a chord, in three stages. First the
 * rounding and NaN results of DistanceToLine are pinned down, then GeneralizePolyline is run on
 * small rows worked by hand, and last it is compared with a recursive reference on random
 * polylines. The reference calls the same DistanceToLine, so the comparison tests which points are
 * chosen and not the distance formula; that is why its results can be compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "geometry/Predicates.h"
#include "processing/Generalize.h"

namespace varnelo {
namespace {

Segment25D Chord(double ax, double ay, double bx, double by) {
  Segment25D s;
  s.Set(ax, ay, bx, by);
  return s;
}

TEST(DistanceToLine, MeasuresToTheInfiniteLine) {
  struct Row {
    const char* name;
    Segment25D chord;
    double px, py;
    double expected;
  };
  // BeyondEnd tells the line from the segment: (5, 0.5) is 0.5 from the line through the chord but
  // about 1.118 from its end at (4, 0).
  const Row rows[] = {
      {"AboveMiddle", Chord(0, 0, 4, 0), 3, 4, 4.0},    {"BeyondEnd", Chord(0, 0, 4, 0), 5, 0.5, 0.5},
      {"BeforeStart", Chord(0, 0, 4, 0), -10, -3, 3.0}, {"Diagonal", Chord(0, 0, 1, 1), 0, 2, std::sqrt(2.0)},
      {"AtStart", Chord(1, 1, 5, 1), 1, 1, 0.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_NEAR(DistanceToLine(r.chord, r.px, r.py), r.expected, 1e-12);
  }
}

TEST(DistanceToLine, SquaresTheRoundedLength) {
  // Direct sum of squares would give slightly less than 0.05.
  const double d = DistanceToLine(Chord(0, 0, 2, 0), 1, 0.05);
  // The squared distance is what remains of about 1.0025 - 1, so a tiny rounding in |AP| shows in
  // the result. Ending above 0.05 is what makes the row RoundedLengthKeepsPoint below keep its
  // middle point at tolerance 0.05.
  EXPECT_GT(d, 0.05);
  EXPECT_LT(d, 0.0500001);
}

TEST(DistanceToLine, NaNForCoincidentEndsAndNegativeRadicand) {
  // A chord of no length leads to zero divided by zero. The NaN matters to callers: it fails every
  // comparison, so such a point is never the farthest.
  EXPECT_TRUE(std::isnan(DistanceToLine(Chord(3, 3, 3, 3), 5, 7)));
  // On the line, where the rounded |AP|^2 falls just below (D.AP)^2/|D|^2.
  EXPECT_TRUE(std::isnan(DistanceToLine(Chord(0, 0, 1, 5), 1, 5)));
  EXPECT_TRUE(std::isnan(DistanceToLine(Chord(0, 0, 1, 4), 3, 12)));
  // A point on the line does not have to give NaN: here the rounding leaves exactly zero.
  EXPECT_EQ(DistanceToLine(Chord(0, 0, 1, 1), 3, 3), 0.0);
}

// One polyline with the points that must remain of it, in order. Heights play no part in the
// distances, but they show which of two points at the same place was kept.
struct GeneralizeCase {
  const char* name;
  std::vector<Vector3> input;
  double tolerance;
  std::vector<Vector3> expected;
};

// In ClosedSquareLargeTolerance the closing point is set aside, so the chain runs from (0,0) to
// (0,10) and keeps both ends; the other two corners are 10 from that chord, within 100, and go.
// Closedness is relative to the coordinates: at 1000 a gap of 1e-6 is 1e-9 of the value and closes
// the line, while 1e-4 is 1e-7 of it and does not.
const GeneralizeCase kCases[] = {
    {"Empty", {}, 0.05, {}},
    {"OnePoint", {{1, 2, 3}}, 0.05, {{1, 2, 3}}},
    {"TwoPoints", {{1, 2, 3}, {4, 5, 6}}, 0.05, {{1, 2, 3}, {4, 5, 6}}},
    {"TwoEqualPoints", {{1, 2, 3}, {1, 2, 3}}, 0.05, {{1, 2, 3}, {1, 2, 3}}},
    {"Collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0.05, {{0, 0, 0}, {2, 0, 0}}},
    {"ExactlyAtToleranceDropped", {{0, 0, 0}, {3, 4, 0}, {4, 0, 0}}, 4.0, {{0, 0, 0}, {4, 0, 0}}},
    {"JustBeyondToleranceKept", {{0, 0, 0}, {3, 4, 0}, {4, 0, 0}}, 3.99, {{0, 0, 0}, {3, 4, 0}, {4, 0, 0}}},
    {"RoundedLengthKeepsPoint",
     {{0, 0, 0}, {1, 0.05, 0}, {2, 0, 0}},
     0.05,
     {{0, 0, 0}, {1, 0.05, 0}, {2, 0, 0}}},
    {"AllWithinTolerance",
     {{0, 0, 1}, {1, 0.01, 2}, {2, -0.02, 3}, {3, 0.03, 4}, {4, 0, 5}},
     0.05,
     {{0, 0, 1}, {4, 0, 5}}},
    {"ClosedSquareSmallTolerance",
     {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}, {0, 0, 5}},
     0.05,
     {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}, {0, 0, 5}}},
    {"ClosedSquareLargeTolerance",
     {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}, {0, 0, 5}},
     100.0,
     {{0, 0, 1}, {0, 10, 4}, {0, 0, 5}}},
    {"ClosedWithinRelativeTolerance",
     {{1000, 1000, 0}, {1010, 1000, 0}, {1010, 1010, 0}, {1000 + 1e-6, 1000, 7}},
     100.0,
     {{1000, 1000, 0}, {1010, 1010, 0}, {1000 + 1e-6, 1000, 7}}},
    {"NotClosedBeyondRelativeTolerance",
     {{1000, 1000, 0}, {1010, 1000, 0}, {1010, 1010, 0}, {1000 + 1e-4, 1000, 7}},
     100.0,
     {{1000, 1000, 0}, {1000 + 1e-4, 1000, 7}}},
    {"FarOnlyInZ", {{0, 0, 0}, {1, 0, 1000}, {2, 0, 0}}, 0.05, {{0, 0, 0}, {2, 0, 0}}},
    {"InfiniteLineNotSegment", {{0, 0, 0}, {5, 0.5, 0}, {4, 0, 0}}, 0.5, {{0, 0, 0}, {4, 0, 0}}},
    // Two closing points: the chain's own ends coincide, every distance is NaN and all
    // points between them go.
    {"CoincidentAnchorAndFloater",
     {{0, 0, 0}, {5, 5, 0}, {9, 1, 0}, {0, 0, 1}, {0, 0, 2}},
     0.05,
     {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}},
    // (3,4) and (0,4) are both exactly 4 from the chord; taking the later one would keep (3,4)
    // through the left part as well.
    {"TieTakesLowestIndex",
     {{0, 0, 0}, {3, 4, 0}, {0, 4, 0}, {8, 0, 0}},
     2.0,
     {{0, 0, 0}, {3, 4, 0}, {8, 0, 0}}},
};

TEST(GeneralizePolyline, Cases) {
  for (const GeneralizeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Polyline25D polyline;
    polyline.m_vertices = c.input;
    // Only the vertices may change; the layer must survive the call.
    polyline.m_layer = "KEEP";
    GeneralizePolyline(polyline, c.tolerance);
    EXPECT_EQ(polyline.m_layer, "KEEP");
    // Fatal on purpose: the loop below would otherwise index past the end of a shorter result.
    ASSERT_EQ(polyline.m_vertices.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      SCOPED_TRACE("point " + std::to_string(i));
      EXPECT_EQ(polyline.m_vertices[i].x, c.expected[i].x);
      EXPECT_EQ(polyline.m_vertices[i].y, c.expected[i].y);
      EXPECT_EQ(polyline.m_vertices[i].z, c.expected[i].z);
    }
  }
}

TEST(GeneralizePolyline, NonPositiveOrNaNToleranceDoesNotCrash) {
  // The peak at index 2 is 1 from the base and splits the chain. Points 1 and 3 are then each
  // about 0.447 from their new chords, so all five stay.
  const std::vector<Vector3> input = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}};
  for (const double tolerance : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(tolerance);
    Polyline25D polyline;
    polyline.m_vertices = input;
    GeneralizePolyline(polyline, tolerance);
    // Nothing is within such a tolerance: every point off a chord is kept, and ranges
    // without one end without a split.
    ASSERT_EQ(polyline.m_vertices.size(), input.size());
  }
}

// ---- The recursive method as it is usually written, for comparison ----

void SimplifyRange(const std::vector<Vector3>& p, std::size_t a, std::size_t b, double tolerance,
                   std::vector<bool>& keep) {
  const Segment25D chord = Chord(p[a].x, p[a].y, p[b].x, p[b].y);
  // Starting at zero with a strict comparison passes over NaN and zero distances, and leaves a tie
  // with the lowest index.
  double maxDist = 0.0;
  std::optional<std::size_t> maxIndex;
  for (std::size_t i = a + 1; i < b; ++i) {
    const double d = DistanceToLine(chord, p[i].x, p[i].y);
    if (d > maxDist) {
      maxDist = d;
      maxIndex = i;
    }
  }
  // The test for an index is needed by itself: with a negative or NaN tolerance the second test is
  // false even when no point was found, and the split would read an empty optional. A point
  // exactly at the tolerance is dropped.
  if (!maxIndex || maxDist <= tolerance) return;
  keep[*maxIndex] = true;
  SimplifyRange(p, a, *maxIndex, tolerance, keep);
  SimplifyRange(p, *maxIndex, b, tolerance, keep);
}

std::vector<Vector3> RecursiveReference(const std::vector<Vector3>& p, double tolerance) {
  // Besides having nothing to drop, short input must leave here because front() and m - 1 below
  // need points.
  if (p.size() < 3) return p;
  const bool closed = IsNearlyEqual(p.front().x, p.back().x, 1e-14, 1e-8) &&
                      IsNearlyEqual(p.front().y, p.back().y, 1e-14, 1e-8);
  // A closed line is thinned without its closing point, since a chord between coincident ends
  // gives only NaN and every point between would be lost. With three points or more, m is at least
  // 2.
  const std::size_t m = p.size() - (closed ? 1 : 0);
  std::vector<bool> keep(m, false);
  keep[0] = keep[m - 1] = true;
  SimplifyRange(p, 0, m - 1, tolerance, keep);
  std::vector<Vector3> out;
  for (std::size_t i = 0; i < m; ++i) {
    if (keep[i]) out.push_back(p[i]);
  }
  // The closing point itself is put back, not a copy of the first, as its height may differ.
  if (closed) out.push_back(p.back());
  return out;
}

TEST(GeneralizePolyline, MatchesRecursiveMethodOnRandomPolylines) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> length(0, 300);
  std::uniform_real_distribution<double> step(-1.0, 1.0), unit(0.0, 1.0);
  const double tolerances[] = {0.001, 0.05, 0.3, 2.0, 50.0};
  int compared = 0;
  for (int round = 0; round < 400; ++round) {
    const int n = length(rng);
    // About half of the lines are nearly straight. In the others x moves by -0.5 to 1.5 a step, so
    // they can turn back on themselves.
    const double noise = unit(rng) < 0.5 ? 0.02 : 1.0;
    std::vector<Vector3> p;
    double x = 500000.0, y = 5000000.0;
    for (int i = 0; i < n; ++i) {
      if (!p.empty() && unit(rng) < 0.05) {
        // The copy leaves x and y alone, so the walk goes on from where it was. Repeated spots can
        // become the two ends of a chord, which brings the NaN case into play.
        p.push_back(p[std::uniform_int_distribution<std::size_t>(0, p.size() - 1)(rng)]);  // revisit a spot
        continue;
      }
      x += 0.5 + noise * step(rng);
      y += noise * step(rng);
      p.push_back({x, y, step(rng)});
    }
    // Testing n first also keeps front() from being called on an empty line.
    if (n > 2 && unit(rng) < 0.3) p.push_back(p.front());
    for (const double tolerance : tolerances) {
      SCOPED_TRACE("round " + std::to_string(round) + " tolerance " + std::to_string(tolerance));
      Polyline25D polyline;
      polyline.m_vertices = p;
      GeneralizePolyline(polyline, tolerance);
      const std::vector<Vector3> expected = RecursiveReference(p, tolerance);
      ASSERT_EQ(polyline.m_vertices.size(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(polyline.m_vertices[i].x, expected[i].x) << i;
        ASSERT_EQ(polyline.m_vertices[i].y, expected[i].y) << i;
        ASSERT_EQ(polyline.m_vertices[i].z, expected[i].z) << i;
      }
      ++compared;
    }
  }
  // 400 rounds at 5 tolerances each; rounds with an empty polyline count too.
  EXPECT_EQ(compared, 2000);
}

TEST(GeneralizePolyline, LongPolylineNeedsNoRecursion) {
  // A spiral keeps nearly every point: deep splits that would be a deep recursion.
  Polyline25D polyline;
  // The radius equals the angle, so the first point is the origin and the last lies almost 200
  // away from it.
  for (int i = 0; i < 20000; ++i) {
    const double a = i * 0.01;
    polyline.m_vertices.push_back({a * std::cos(a), a * std::sin(a), 0.0});
  }
  GeneralizePolyline(polyline, 1e-9);
  EXPECT_GT(polyline.m_vertices.size(), 19000u);
  EXPECT_EQ(polyline.m_vertices.front().x, 0.0);
}

}  // namespace
}  // namespace varnelo
