#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "processing/FaceIndex.h"
#include "processing/Profile.h"
#include "tests/processing/OverlayTestSupport.h"

namespace varnelo::testing {
namespace {

// Heights that no plane holds: every face has a slope of its own.
double Bumpy(double x, double y) {
  return 100 + 3 * std::sin(x / 7) + 2 * std::cos(y / 5) + 0.01 * x * y;
}

// The plane of every face that holds the point (sides included), each checked against z,
// brute force over the TinFaces; returns how many faces hold it.
int ExpectOnFacePlanes(const TinFaces& tin, double x, double y, double z) {
  int holding = 0;
  for (const auto& f : tin.m_faces) {
    const Vector3& a = tin.m_vertices[f[0]];
    const Vector3& b = tin.m_vertices[f[1]];
    const Vector3& c = tin.m_vertices[f[2]];
    const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - a.x, vy = c.y - a.y;
    const double area = ux * vy - uy * vx;
    const double px = x - a.x, py = y - a.y;
    const double wb = (px * vy - py * vx) / area;
    const double wc = (ux * py - uy * px) / area;
    const double slack = 1e-9;
    if (wb < -slack || wc < -slack || wb + wc > 1 + slack) continue;
    ++holding;
    EXPECT_NEAR(z, a.z + wb * (b.z - a.z) + wc * (c.z - a.z), 1e-8) << "at " << x << " " << y;
  }
  return holding;
}

struct Traced {
  TinFaces tin;
  Profile profile;
};

Traced Trace(TinFaces tin, const std::vector<PlanarPoint>& line, double every = 0.0) {
  const FaceIndex index(tin, CentreOf(tin));
  ProfileTracer tracer(index);
  Profile profile = tracer.Trace(line, every);
  return {std::move(tin), std::move(profile)};
}

std::vector<double> Stations(const std::vector<ProfileStation>& stretch, double x0 = 0) {
  std::vector<double> s;
  for (const ProfileStation& p : stretch) s.push_back(std::round((p.m_station - x0) * 1e6) / 1e6);
  return s;
}

TEST(Profile, StationsAtTheLinesVerticesAndEverySideItCrosses) {
  for (const double x0 : {0.0, 500000.0}) {
    const double y0 = x0 * 10;
    SCOPED_TRACE(x0 == 0 ? "near the origin" : "at survey coordinates");
    // Cells 10 wide cut from their lower left corners; along y = 5 the line crosses the
    // verticals at 10, 20, 30 and the diagonals at 15, 25 (and starts and ends on one).
    const Traced t = Trace(GridTin(x0, y0, 10, 4, 2, Bumpy), {{x0 + 5, y0 + 5}, {x0 + 35, y0 + 5}});
    ASSERT_EQ(t.profile.m_stretches.size(), 1u);
    EXPECT_EQ(Stations(t.profile.m_stretches[0]), (std::vector<double>{0, 5, 10, 15, 20, 25, 30}));
    EXPECT_EQ(t.profile.m_length, 30.0);
    // The line's own vertices come out exactly as given.
    EXPECT_EQ(t.profile.m_stretches[0].front().m_x, x0 + 5);
    EXPECT_EQ(t.profile.m_stretches[0].back().m_x, x0 + 35);
    for (const ProfileStation& s : t.profile.m_stretches[0]) {
      EXPECT_GE(ExpectOnFacePlanes(t.tin, s.m_x, s.m_y, s.m_z), 1);
    }
  }
}

TEST(Profile, HeightsLieOnTheFacesAlongAnObliquePolyline) {
  const double x0 = 500000, y0 = 5000000;
  const Traced t = Trace(
      GridTin(x0, y0, 7.3, 20, 15, Bumpy, true),
      {{x0 + 3.3, y0 + 2.1}, {x0 + 97.7, y0 + 81.4}, {x0 + 120.2, y0 + 30.9}, {x0 + 11.1, y0 + 66.6}}, 4.0);
  ASSERT_EQ(t.profile.m_stretches.size(), 1u);
  const auto& stations = t.profile.m_stretches[0];
  ASSERT_GT(stations.size(), 100u);
  double last = -1;
  for (const ProfileStation& s : stations) {
    EXPECT_GT(s.m_station, last);
    last = s.m_station;
    EXPECT_GE(ExpectOnFacePlanes(t.tin, s.m_x, s.m_y, s.m_z), 1);
  }
  // The polyline's inner vertices are stations, at their distance along it.
  const double first = std::hypot(94.4, 79.3);
  const double second = first + std::hypot(22.5, 50.5);
  int found = 0;
  for (const ProfileStation& s : stations) {
    if ((s.m_x == x0 + 97.7 && s.m_y == y0 + 81.4 && std::fabs(s.m_station - first) < 1e-9) ||
        (s.m_x == x0 + 120.2 && s.m_y == y0 + 30.9 && std::fabs(s.m_station - second) < 1e-9))
      ++found;
  }
  EXPECT_EQ(found, 2);
  // Every multiple of 4 m is there.
  for (double d = 0; d <= t.profile.m_length; d += 4) {
    bool there = false;
    for (const ProfileStation& s : stations) there = there || std::fabs(s.m_station - d) < 1e-9;
    EXPECT_TRUE(there) << d;
  }
}

TEST(Profile, LeavesAndComesBackAcrossHolesAndGaps) {
  // 100 x 20 of cells 10 wide; the faces of the cells from x 40 to 60 are missing.
  TinFaces tin = GridTin(0, 0, 10, 10, 2, Bumpy);
  std::vector<std::array<std::uint32_t, 3>> kept;
  for (const auto& f : tin.m_faces) {
    const double x = tin.m_vertices[f[0]].x;
    if (x < 40 || x >= 60) kept.push_back(f);
  }
  tin.m_faces = kept;
  struct Case {
    const char* name;
    std::vector<PlanarPoint> line;
    std::vector<std::pair<double, double>> stretches;  // first and last station of each
  };
  const Case cases[] = {
      {"across the hole", {{5, 5}, {95, 5}}, {{0, 35}, {55, 90}}},
      {"starting and ending off the TIN", {{-20, 5}, {120, 5}}, {{20, 60}, {80, 120}}},
      {"along a polyline that bends in the hole",
       {{30, 5}, {50, 5}, {50, 15}, {70, 15}},
       {{0, 10}, {40, 50}}},
      {"off the TIN altogether", {{-20, -5}, {120, -5}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Traced t = Trace(tin, c.line, 0.0);
    ASSERT_EQ(t.profile.m_stretches.size(), c.stretches.size());
    for (std::size_t i = 0; i < c.stretches.size(); ++i) {
      EXPECT_NEAR(t.profile.m_stretches[i].front().m_station, c.stretches[i].first, 1e-9);
      EXPECT_NEAR(t.profile.m_stretches[i].back().m_station, c.stretches[i].second, 1e-9);
      for (const ProfileStation& s : t.profile.m_stretches[i]) {
        EXPECT_GE(ExpectOnFacePlanes(t.tin, s.m_x, s.m_y, s.m_z), 1);
      }
    }
  }
}

TEST(Profile, ALineThroughVerticesGivesEachStationOnce) {
  // Along the diagonal of the cells: through every vertex on it, where three sides meet.
  const Traced t =
      Trace(GridTin(500000, 5000000, 10, 5, 5, Bumpy), {{500000, 5000000}, {500050, 5000050}}, 0.0);
  ASSERT_EQ(t.profile.m_stretches.size(), 1u);
  const std::vector<double> expected = {
      0, std::sqrt(200.0), std::sqrt(800.0), std::sqrt(1800.0), std::sqrt(3200.0), std::sqrt(5000.0)};
  const auto& stations = t.profile.m_stretches[0];
  ASSERT_EQ(stations.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(stations[i].m_station, expected[i], 1e-9);
}

}  // namespace
}  // namespace varnelo::testing
