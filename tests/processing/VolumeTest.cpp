#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "processing/BoundaryRegion.h"
#include "processing/FaceIndex.h"
#include "processing/Volume.h"
#include "tests/processing/OverlayTestSupport.h"

namespace varnelo::testing {
namespace {

struct Surfaces {
  TinFaces top;
  std::optional<TinFaces> base;  // none: the level
  double level = 0.0;
  std::vector<BoundaryRing> rings;
};

VolumeFigures Measure(const Surfaces& s) {
  const VolumeIndexes indexes = IndexForVolumes(s.top, s.base ? &*s.base : nullptr);
  std::optional<BoundaryRegion> region;
  if (!s.rings.empty()) region.emplace(s.rings, indexes.m_top->Origin());
  NullProgressReporter progress;
  VolumeFigures figures;
  EXPECT_TRUE(MeasureVolumes(*indexes.m_top, {indexes.m_base.get(), s.level}, region ? &*region : nullptr,
                             progress, figures));
  return figures;
}

// Equal to a few parts in 10^10 of the larger (or of 1 for figures near 0).
void ExpectClose(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, 1e-10 * std::max({1.0, std::fabs(expected), std::fabs(actual)})) << what;
}

TinFaces Pyramid(double x0, double y0) {
  TinFaces tin;
  tin.m_vertices = {
      {x0, y0, 0}, {x0 + 40, y0, 0}, {x0 + 40, y0 + 40, 0}, {x0, y0 + 40, 0}, {x0 + 20, y0 + 20, 10}};
  tin.m_faces = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
  return tin;
}

// The grid's faces without those whose first corner's offset lies in [lo, hi)^2: a hole.
TinFaces WithoutBlock(TinFaces tin, double x0, double y0, double lo, double hi) {
  std::vector<std::array<std::uint32_t, 3>> kept;
  for (const auto& f : tin.m_faces) {
    const Vector3& a = tin.m_vertices[f[0]];
    const bool in = a.x - x0 >= lo && a.x - x0 < hi && a.y - y0 >= lo && a.y - y0 < hi;
    if (!in) kept.push_back(f);
  }
  tin.m_faces = kept;
  return tin;
}

struct ClosedFormCase {
  const char* name;
  Surfaces (*make)(double x0, double y0);
  double fill, cut, fillArea, cutArea, regionArea;
  double topArea3d;  // NaN: not checked
};

constexpr double kNotChecked = std::numeric_limits<double>::quiet_NaN();

const ClosedFormCase kClosedForms[] = {
    // z = 10 + x/10 against 12 over 100 x 100: fill over x > 20, cut below.
    {"plane against a level",
     [](double x0, double y0) {
       return Surfaces{
           GridTin(x0, y0, 25, 4, 4, [](double x, double) { return 10 + 0.1 * x; }), {}, 12.0, {}};
     },
     32000, 2000, 8000, 2000, 10000, 10000 * std::sqrt(1.01)},
    {"pyramid on its base level",
     [](double x0, double y0) {
       return Surfaces{Pyramid(x0, y0), {}, 0.0, {}};
     },
     16000.0 / 3, 0, 1600, 0, 1600, 80 * std::sqrt(500.0)},
    // Above 5 a pyramid of half the size; below it the rest of the 5 m slab.
    {"pyramid cut at half its height",
     [](double x0, double y0) {
       return Surfaces{Pyramid(x0, y0), {}, 5.0, {}};
     },
     2000.0 / 3, 10000.0 / 3, 400, 1200, 1600, 80 * std::sqrt(500.0)},
    // x/10 against y/10, on grids of other sizes and diagonals: fill below the diagonal
    // y = x, cut above it, 0.1 * 100^3 / 6 each.
    {"two planes crossing",
     [](double x0, double y0) {
       return Surfaces{GridTin(x0, y0, 20, 5, 5, [](double x, double) { return 0.1 * x; }),
                       GridTin(
                           x0, y0, 25, 4, 4, [](double, double y) { return 0.1 * y; }, true),
                       0.0,
                       {}};
     },
     50000.0 / 3, 50000.0 / 3, 5000, 5000, 10000, 10000 * std::sqrt(1.01)},
    // The top over [-20, 80]^2, the base over [0, 100]^2: only [0, 80]^2 counts.
    {"surfaces overlapping in part",
     [](double x0, double y0) {
       return Surfaces{GridTin(x0 - 20, y0 - 20, 20, 5, 5, [](double x, double) { return 0.1 * (x - 20); }),
                       GridTin(
                           x0, y0, 25, 4, 4, [](double, double y) { return 0.1 * y; }, true),
                       0.0,
                       {}};
     },
     25600.0 / 3, 25600.0 / 3, 3200, 3200, 6400, 6400 * std::sqrt(1.01)},
    // z = 5 + x/10 within a square 80 wide (mean height 10), less a hole 40 wide (mean x 40),
    // plus an island in it 20 wide (mean x 40); the rings run along the TIN's sides.
    {"boundary with a hole and an island",
     [](double x0, double y0) {
       return Surfaces{GridTin(x0, y0, 10, 10, 10, [](double x, double) { return 5 + 0.1 * x; }),
                       {},
                       0.0,
                       {Square(x0, y0, 10, 10, 80), Square(x0, y0, 20, 30, 40), Square(x0, y0, 30, 40, 20)}};
     },
     64000 - 14400 + 3600, 0, 5200, 0, 5200, 5200 * std::sqrt(1.01)},
    // A square 90 wide across the faces, less a triangle of area 1075 with its centroid at
    // x 43 1/3.
    {"triangular hole across the faces",
     [](double x0, double y0) {
       return Surfaces{GridTin(x0, y0, 10, 10, 10, [](double x, double) { return 5 + 0.1 * x; }),
                       {},
                       0.0,
                       {Square(x0, y0, 5, 5, 90), Ring(x0, y0, {{20, 20}, {70, 25}, {40, 65}})}};
     },
     8100 * 10 - 1075 * (5 + 13.0 / 3), 0, 8100 - 1075, 0, 8100 - 1075, (8100 - 1075) * std::sqrt(1.01)},
    // Two squares 40 wide overlapping in a square 20 wide: the overlap is out (even-odd).
    {"crossing rings by the even-odd rule",
     [](double x0, double y0) {
       return Surfaces{GridTin(x0, y0, 10, 10, 10, [](double, double) { return 5.0; }),
                       {},
                       0.0,
                       {Square(x0, y0, 10, 10, 40), Square(x0, y0, 30, 30, 40)}};
     },
     5 * 2400, 0, 2400, 0, 2400, 2400},
    // A trimmed top: the faces of a 20 m block are missing.
    {"top with a hole in its faces",
     [](double x0, double y0) {
       return Surfaces{
           WithoutBlock(GridTin(x0, y0, 10, 10, 10, [](double, double) { return 5.0; }), x0, y0, 40, 60),
           GridTin(
               x0, y0, 25, 4, 4, [](double, double) { return 1.0; }, true),
           0.0,
           {}};
     },
     4 * 9600, 0, 9600, 0, 9600, 9600},
    // A trimmed base: the search through the top's faces meets the hole's rim.
    {"base with a hole in its faces",
     [](double x0, double y0) {
       return Surfaces{GridTin(x0, y0, 25, 4, 4, [](double, double) { return 1.0; }),
                       WithoutBlock(GridTin(
                                        x0, y0, 10, 10, 10, [](double, double) { return 5.0; }, true),
                                    x0, y0, 30, 70),
                       0.0,
                       {}};
     },
     0, 4 * 8400, 0, 8400, 8400, 8400},
};

TEST(Volume, ClosedFormsNearTheOriginAndAtSurveyCoordinates) {
  for (const ClosedFormCase& c : kClosedForms) {
    for (const PlanarPoint at : {PlanarPoint{0, 0}, PlanarPoint{500000, 5000000}}) {
      SCOPED_TRACE(std::string(c.name) + (at.x == 0 ? " near the origin" : " at survey coordinates"));
      const VolumeFigures v = Measure(c.make(at.x, at.y));
      ExpectClose(v.m_fill, c.fill, "fill");
      ExpectClose(v.m_cut, c.cut, "cut");
      ExpectClose(v.Net(), c.fill - c.cut, "net");
      ExpectClose(v.m_fillArea, c.fillArea, "fill area");
      ExpectClose(v.m_cutArea, c.cutArea, "cut area");
      ExpectClose(v.m_regionArea, c.regionArea, "region area");
      if (!std::isnan(c.topArea3d)) ExpectClose(v.m_topArea3d, c.topArea3d, "top area 3D");
    }
  }
}

// Two rolling surfaces on grids that do not line up, the top shifted against the base, and
// an irregular site outline with a hole.
Surfaces Rolling(bool swap, const std::vector<BoundaryRing>& rings) {
  constexpr double kX0 = 500000.0;
  constexpr double kY0 = 5000000.0;
  TinFaces a =
      GridTin(kX0, kY0, 9.7, 13, 11, [](double x, double y) { return 3 * std::sin(x / 17) + 0.02 * y; });
  TinFaces b = GridTin(
      kX0 + 6.3, kY0 - 4.1, 12.9, 9, 9,
      [](double x, double y) { return 2 * std::cos((y - 4.1) / 13) + 0.01 * (x + 6.3) + 0.4; }, true);
  if (swap) std::swap(a, b);
  return Surfaces{a, b, 0.0, rings};
}

const std::vector<BoundaryRing> kSite = {
    Ring(500000, 5000000,
         {{12.5, 3.2}, {101.7, 18.4}, {119.3, 77.7}, {64.1, 101.9}, {8.8, 88.2}, {35.5, 51.1}}),
    Ring(500000, 5000000, {{55.5, 40.2}, {80.1, 47.3}, {62.4, 70.6}})};

TEST(Volume, FillOfOneOverTheOtherIsCutOfTheOtherOverTheOne) {
  for (const auto& rings : {std::vector<BoundaryRing>{}, kSite}) {
    SCOPED_TRACE(rings.empty() ? "without a boundary" : "within the site");
    const VolumeFigures ab = Measure(Rolling(false, rings));
    const VolumeFigures ba = Measure(Rolling(true, rings));
    ASSERT_GT(ab.m_fill, 100.0);
    ASSERT_GT(ab.m_cut, 100.0);
    ExpectClose(ab.m_fill, ba.m_cut, "fill / cut");
    ExpectClose(ab.m_cut, ba.m_fill, "cut / fill");
    ExpectClose(ab.m_fillArea, ba.m_cutArea, "fill area / cut area");
    ExpectClose(ab.m_cutArea, ba.m_fillArea, "cut area / fill area");
    ExpectClose(ab.m_regionArea, ba.m_regionArea, "region area");
  }
}

TEST(Volume, VolumesAddUpOverABoundarySplitInTwo) {
  // The site without its hole, cut in two along the chord between two of its corners.
  const std::vector<BoundaryRing> whole = {kSite[0]};
  const std::vector<BoundaryRing> left = {
      Ring(500000, 5000000, {{12.5, 3.2}, {101.7, 18.4}, {64.1, 101.9}, {8.8, 88.2}, {35.5, 51.1}})};
  const std::vector<BoundaryRing> right = {
      Ring(500000, 5000000, {{101.7, 18.4}, {119.3, 77.7}, {64.1, 101.9}})};
  const VolumeFigures all = Measure(Rolling(false, whole));
  const VolumeFigures a = Measure(Rolling(false, left));
  const VolumeFigures b = Measure(Rolling(false, right));
  ASSERT_GT(a.m_regionArea, 1000.0);
  ASSERT_GT(b.m_regionArea, 1000.0);
  // The chord's crossings with the faces are rounded one way for each half: 1e-8 of the whole.
  const auto near = [](double sum, double expected) {
    return std::fabs(sum - expected) <= 1e-8 * std::fabs(expected);
  };
  EXPECT_TRUE(near(a.m_fill + b.m_fill, all.m_fill)) << a.m_fill + b.m_fill << " " << all.m_fill;
  EXPECT_TRUE(near(a.m_cut + b.m_cut, all.m_cut)) << a.m_cut + b.m_cut << " " << all.m_cut;
  EXPECT_TRUE(near(a.m_fillArea + b.m_fillArea, all.m_fillArea));
  EXPECT_TRUE(near(a.m_cutArea + b.m_cutArea, all.m_cutArea));
  EXPECT_TRUE(near(a.m_regionArea + b.m_regionArea, all.m_regionArea));
  EXPECT_TRUE(near(a.m_topArea3d + b.m_topArea3d, all.m_topArea3d));
}

TEST(Volume, NetBetweenSurfacesIsTheDifferenceOfTheirNetsAgainstALevel) {
  // Both over the same square, triangulated differently.
  const auto a = [] {
    return GridTin(0, 0, 10, 12, 12, [](double x, double y) { return std::sin(x / 9) * y / 20; });
  };
  const auto b = [] {
    return GridTin(
        0, 0, 15, 8, 8, [](double x, double y) { return std::cos(y / 11) + x / 50; }, true);
  };
  const VolumeFigures between = Measure({a(), b(), 0.0, {}});
  const VolumeFigures aOnly = Measure({a(), {}, -3.0, {}});
  const VolumeFigures bOnly = Measure({b(), {}, -3.0, {}});
  ExpectClose(between.Net(), aOnly.Net() - bOnly.Net(), "net");
  ExpectClose(between.m_regionArea, 120.0 * 120.0, "region area");
}

// A mesh made face by face from a grid TIN: the faces a build leaves, numbered as a build
// numbers them unless `shuffled` swaps the first and last vertex in the list (records kept).
void FillMesh(Mesh25D& mesh, const TinFaces& tin, bool shuffled) {
  std::vector<Vertex25D*> vertices;
  for (const Vector3& v : tin.m_vertices) vertices.push_back(mesh.AddVertex(v.x, v.y, v.z));
  for (const auto& f : tin.m_faces) mesh.AddFace(vertices[f[0]], vertices[f[1]], vertices[f[2]]);
  if (shuffled) std::swap(mesh.m_vertices.front(), mesh.m_vertices.back());
}

TEST(Volume, AMeshIsMeasuredInPlaceWhateverItsNumbering) {
  constexpr double x0 = 500000, y0 = 5000000;
  const TinFaces top =
      WithoutBlock(GridTin(x0, y0, 10, 10, 10, [](double x, double) { return 0.1 * x; }), x0, y0, 40, 60);
  const TinFaces base = GridTin(
      x0, y0, 25, 4, 4, [](double, double y) { return 0.1 * y; }, true);
  const VolumeFigures expected = Measure({top, base, 0.0, {}});
  ASSERT_NEAR(expected.m_regionArea, 9600, 1e-6);
  for (const bool shuffled : {false, true}) {
    SCOPED_TRACE(shuffled ? "vertices not where their numbers say" : "numbered as a build leaves them");
    Mesh25D topMesh;
    Mesh25D baseMesh;
    FillMesh(topMesh, top, shuffled);
    FillMesh(baseMesh, base, shuffled);
    const VolumeIndexes indexes = IndexForVolumes(topMesh, &baseMesh);
    EXPECT_EQ(indexes.m_top->FaceCount(), top.m_faces.size());
    NullProgressReporter progress;
    VolumeFigures v;
    ASSERT_TRUE(MeasureVolumes(*indexes.m_top, {indexes.m_base.get(), 0.0}, nullptr, progress, v));
    ExpectClose(v.m_fill, expected.m_fill, "fill");
    ExpectClose(v.m_cut, expected.m_cut, "cut");
    ExpectClose(v.m_regionArea, expected.m_regionArea, "region area");
  }
}

TEST(Volume, SurfacesThatDoNotMeetHaveNoRegion) {
  const VolumeFigures v = Measure({GridTin(0, 0, 10, 2, 2, [](double, double) { return 1.0; }),
                                   GridTin(50, 0, 10, 2, 2, [](double, double) { return 0.0; }),
                                   0.0,
                                   {}});
  EXPECT_EQ(v.m_regionArea, 0.0);
  EXPECT_EQ(v.m_fill, 0.0);
  EXPECT_EQ(v.m_cut, 0.0);
}

TEST(Volume, DifferenceSamplerFollowsBothSurfacesAndTheBoundary) {
  const double x0 = 500000;
  const double y0 = 5000000;
  const TinFaces topFaces = GridTin(x0, y0, 20, 5, 5, [](double x, double) { return 0.1 * x; });
  const TinFaces baseFaces = GridTin(
      x0 + 10, y0, 25, 4, 4, [](double, double y) { return 0.1 * y; }, true);
  const PlanarPoint origin = CentreOf(topFaces);
  const FaceIndex top(topFaces, origin);
  const FaceIndex base(baseFaces, origin);
  const BoundaryRegion region({Square(x0, y0, 0, 0, 90), Square(x0, y0, 40, 40, 20)}, origin);
  DifferenceSampler sampler(top, {&base, 0.0}, &region);
  struct Probe {
    double x, y;
    double expected;  // NaN: no value
  };
  const double none = std::numeric_limits<double>::quiet_NaN();
  const Probe probes[] = {
      {33.3, 12.1, 0.1 * (33.3 - 12.1)},  // inside everything
      {5.0, 50.0, none},                  // left of the base
      {95.0, 50.0, none},                 // outside the boundary
      {50.0, 50.0, none},                 // in the boundary's hole
      {70.0, 80.0, 0.1 * (70.0 - 80.0)},
  };
  for (const Probe& p : probes) {
    const double d = sampler.At(x0 + p.x - origin.x, y0 + p.y - origin.y);
    if (std::isnan(p.expected)) {
      EXPECT_TRUE(std::isnan(d)) << p.x << " " << p.y;
    } else {
      EXPECT_NEAR(d, p.expected, 1e-9) << p.x << " " << p.y;
    }
  }
}

}  // namespace
}  // namespace varnelo::testing
