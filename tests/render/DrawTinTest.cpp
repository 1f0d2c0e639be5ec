#include "render/DrawTin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "render/HillShade.h"
#include "tests/render/RenderTestSupport.h"

namespace varnelo {
namespace {

using namespace test;

TinDrawOptions Plain() {
  TinDrawOptions options;
  options.m_hillShade = false;
  return options;
}

RgbaImage Draw(const Mesh25D& mesh, const View& view, const ColourRamp& ramp, const TinDrawOptions& options) {
  RgbaImage image;
  image.Reset(view.m_width, view.m_height, kBackground);
  EXPECT_TRUE(DrawTin(mesh, view, ramp, options, image));
  return image;
}

bool NearColour(std::uint32_t a, std::uint32_t b, int tolerance) {
  return std::abs(int(RedOf(a)) - int(RedOf(b))) <= tolerance &&
         std::abs(int(GreenOf(a)) - int(GreenOf(b))) <= tolerance &&
         std::abs(int(BlueOf(a)) - int(BlueOf(b))) <= tolerance && AlphaOf(a) == AlphaOf(b);
}

// How many of the mesh's faces, each drawn alone, cover each pixel.
std::vector<int> CoverCounts(const MeshData& data, const View& view, double dx, double dy) {
  std::vector<int> counts(static_cast<std::size_t>(view.m_width * view.m_height), 0);
  const ColourRamp ramp(0.0, 100.0);
  for (const auto& face : data.m_faces) {
    MeshData alone{data.m_vertices, {face}};
    const auto mesh = MakeMesh(alone, dx, dy);
    const RgbaImage image = Draw(*mesh, view, ramp, Plain());
    for (std::size_t i = 0; i < counts.size(); ++i) counts[i] += image.m_pixels[i] != kBackground ? 1 : 0;
  }
  return counts;
}

// Whether a pixel centre lies strictly inside the convex outline (counter-clockwise, in
// world coordinates), more than `clearance` from every side.
bool StrictlyInside(const std::vector<Vector3>& outline, WorldPoint p, double clearance) {
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const Vector3& a = outline[i];
    const Vector3& b = outline[(i + 1) % outline.size()];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / length <= clearance) return false;
  }
  return true;
}

// A regular fan of `n` faces about a centre, its rim vertices on pixel centres where they
// can be, so that sides run through pixel centres and corners sit on them.
MeshData Fan(int n, double cx, double cy, double radius) {
  MeshData data;
  data.m_vertices.push_back({cx, cy, 50.0});
  for (int k = 0; k < n; ++k) {
    const double angle = 2.0 * 3.14159265358979323846 * k / n;
    data.m_vertices.push_back({cx + std::round(radius * std::cos(angle)),
                               cy + std::round(radius * std::sin(angle)), double(k % 7) * 10.0});
  }
  for (int k = 0; k < n; ++k) data.m_faces.push_back({0, 1 + k, 1 + (k + 1) % n});
  return data;
}

// Pixel centres of a view at one metre a pixel centred on (x, y) + (0.5, 0.5) lie on whole
// metres, so meshes on whole metres put corners and sides exactly on them.
View WholeMetreView(double x, double y, int width, int height) {
  return View{x + 0.5, y + 0.5, 1.0, width, height};
}

TEST(DrawTin, APixelInsideTakesTheRampColourOfThePlaneAndOutsideStaysBackground) {
  // z = 2 + 0.5 x + 1.5 y (metres from the first corner): a pixel step changes z by up to
  // 1.5, several ramp entries, so a wrong height shows.
  const MeshData data{{{0, 0, 2}, {60, 0, 32}, {10, 50, 82}}, {{0, 1, 2}}};
  const auto plane = [](WorldPoint p, double x0, double y0) {
    return 2 + 0.5 * (p.x - x0) + 1.5 * (p.y - y0);
  };
  for (const double x0 : {0.0, kUtmX}) {
    const double y0 = x0 == 0.0 ? 0.0 : kUtmY;
    SCOPED_TRACE(x0);
    const auto mesh = MakeMesh(data, x0, y0);
    const View view{x0 + 30.0, y0 + 25.0, 0.5, 160, 120};
    const ColourRamp ramp(0.0, 90.0);
    const RgbaImage image = Draw(*mesh, view, ramp, Plain());
    const struct {
      int x;
      int y;
    } inside[] = {{40, 100}, {60, 90}, {100, 100}, {50, 40}, {80, 70}, {120, 105}};
    for (const auto& pixel : inside) {
      const WorldPoint centre = view.PixelToWorld(pixel.x + 0.5, pixel.y + 0.5);
      EXPECT_TRUE(NearColour(image.At(pixel.x, pixel.y), ramp.Colour(plane(centre, x0, y0)), 1))
          << pixel.x << "," << pixel.y;
    }
    for (const auto& pixel : {std::pair{0, 0}, std::pair{159, 119}, std::pair{10, 60}, std::pair{150, 20}}) {
      EXPECT_EQ(image.At(pixel.first, pixel.second), kBackground) << pixel.first << "," << pixel.second;
    }
  }
}

TEST(DrawTin, FacesSharingSidesCoverEveryPixelInsideExactlyOnce) {
  struct Case {
    const char* name;
    MeshData data;
    std::vector<Vector3> outline;  // the convex outline of the whole mesh, counter-clockwise
  };
  const MeshData square{{{-20, -20, 0}, {20, -20, 30}, {20, 20, 60}, {-20, 20, 90}}, {{0, 1, 2}, {0, 2, 3}}};
  const MeshData fan = Fan(24, 0, 0, 25.0);  // its rim is convex still
  std::vector<Vector3> fanOutline(fan.m_vertices.begin() + 1, fan.m_vertices.end());
  const MeshData grid = test::JitteredGrid(6, 5, -27.0, -22.0, 9.0, 7);
  const Case cases[] = {
      {"square", square, square.m_vertices},
      {"fan", fan, fanOutline},
      {"jittered grid", grid, {{-27, -22, 0}, {27, -22, 0}, {27, 23, 0}, {-27, 23, 0}}},
  };
  for (const double shift : {0.0, 1.0}) {
    const double dx = shift * kUtmX;
    const double dy = shift * kUtmY;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (shift != 0.0 ? " at survey coordinates" : ""));
      const View view = WholeMetreView(dx, dy, 64, 56);
      const std::vector<int> counts = CoverCounts(c.data, view, dx, dy);
      int inside = 0;
      for (int y = 0; y < view.m_height; ++y) {
        for (int x = 0; x < view.m_width; ++x) {
          const int count = counts[static_cast<std::size_t>(y * view.m_width + x)];
          WorldPoint centre = view.PixelToWorld(x + 0.5, y + 0.5);
          centre.x -= dx;
          centre.y -= dy;
          EXPECT_LE(count, 1) << x << "," << y;
          if (StrictlyInside(c.outline, centre, 1e-9)) {
            ++inside;
            EXPECT_EQ(count, 1) << x << "," << y;
          }
          if (!StrictlyInside(c.outline, centre, -1e-9)) {
            EXPECT_EQ(count, 0) << x << "," << y;
          }
        }
      }
      EXPECT_GT(inside, 1000);
    }
  }
}

TEST(DrawTin, PixelCentresOnTheTopAndLeftSidesBelongToTheFace) {
  // A square from (-20, -20) to (20, 20) with its sides on pixel centres: column 11 and row 8
  // lie on its left and top sides, column 51 and row 48 on its right and bottom ones.
  const MeshData square{{{-20, -20, 0}, {20, -20, 30}, {20, 20, 60}, {-20, 20, 90}}, {{0, 1, 2}, {0, 2, 3}}};
  const View view = WholeMetreView(kUtmX, kUtmY, 64, 56);
  const RgbaImage image = Draw(*MakeMesh(square, kUtmX, kUtmY), view, ColourRamp(0, 100), Plain());
  for (int k = 12; k <= 47; ++k) {
    EXPECT_NE(image.At(11, k), kBackground) << "left " << k;
    EXPECT_EQ(image.At(51, k), kBackground) << "right " << k;
    EXPECT_NE(image.At(k, 8), kBackground) << "top " << k;
    EXPECT_EQ(image.At(k, 48), kBackground) << "bottom " << k;
  }
}

TEST(DrawTin, TheSameMeshAndViewShiftedToSurveyCoordinatesGiveTheSameImage) {
  const MeshData data = test::JitteredGrid(12, 9, -60.0, -45.0, 10.0, 11);
  TinDrawOptions options;
  options.m_drawEdges = true;
  const ColourRamp ramp(0.0, 100.0);
  const auto atOrigin = MakeMesh(data);
  const auto atSurvey = MakeMesh(data, kUtmX, kUtmY);
  const View near{3.25, -1.5, 0.375, 200, 150};
  const View far{kUtmX + 3.25, kUtmY - 1.5, 0.375, 200, 150};
  const RgbaImage expected = Draw(*atOrigin, near, ramp, options);
  EXPECT_GT(test::CountNot(expected, kBackground), 20000);
  EXPECT_EQ(Draw(*atSurvey, far, ramp, options).m_pixels, expected.m_pixels);
}

TEST(DrawTin, HillShadingBrightensFacesTowardTheLight) {
  // A ridge along the north-east diagonal: one flank falls toward the north-west light,
  // the other away from it. An empty ramp range gives every height the same colour, so
  // only the shade differs.
  const MeshData ridge{{{-40, -40, 0}, {40, 40, 0}, {-40, 40, -50}, {40, -40, -50}}, {{0, 1, 2}, {0, 3, 1}}};
  const auto mesh = MakeMesh(ridge, kUtmX, kUtmY);
  const View view{kUtmX, kUtmY, 1.0, 80, 80};
  const ColourRamp ramp(0.0, 0.0);
  const RgbaImage shaded = Draw(*mesh, view, ramp, TinDrawOptions{});
  const RgbaImage plain = Draw(*mesh, view, ramp, Plain());
  const std::uint32_t toward = shaded.At(20, 20);  // north-west flank
  const std::uint32_t away = shaded.At(60, 60);    // south-east flank
  const auto brightness = [](std::uint32_t c) { return RedOf(c) + GreenOf(c) + BlueOf(c); };
  EXPECT_GT(brightness(toward), brightness(away));
  EXPECT_EQ(toward,
            ApplyShade(ramp.Colour(0.0), ShadeLevel(ShadeOfLambert(LambertFactor(*mesh->m_faces[0])))));
  EXPECT_EQ(plain.At(20, 20), ramp.Colour(0.0));
  EXPECT_EQ(plain.At(60, 60), ramp.Colour(0.0));
}

TEST(DrawTin, FacesWhollyOutsideTheViewLeaveTheImageUntouched) {
  // Faces beside, above and below the view, one whose box overlaps a corner of it without
  // the face reaching in, and a vast one far away.
  MeshData data{{{-100, 0, 1},
                 {-60, 0, 1},
                 {-80, 20, 1},
                 {140, 0, 1},
                 {180, 0, 1},
                 {160, 20, 1},
                 {0, 120, 1},
                 {30, 120, 1},
                 {15, 150, 1},
                 {0, -80, 1},
                 {30, -80, 1},
                 {15, -60, 1},
                 {-20, 70, 1},
                 {20, 110, 1},
                 {-20, 110, 1},
                 {1e6, 1e6, 1},
                 {3e6, 1e6, 1},
                 {2e6, 3e6, 1}},
                {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}, {12, 13, 14}, {15, 16, 17}}};
  const View view{kUtmX + 50.0, kUtmY + 40.0, 1.0, 100, 80};
  const ColourRamp ramp(0.0, 10.0);
  TinDrawOptions options;
  options.m_drawEdges = true;
  EXPECT_EQ(test::CountNot(Draw(*MakeMesh(data, kUtmX, kUtmY), view, ramp, options), kBackground), 0);
  // Moved into the view, the same faces draw.
  EXPECT_GT(test::CountNot(Draw(*MakeMesh(data, kUtmX + 110, kUtmY), view, ramp, options), kBackground), 100);
}

TEST(DrawTin, HelperThreadAndCallerAloneDrawTheSameImage) {
  const MeshData data = test::JitteredGrid(40, 30, 0.0, 0.0, 5.0, 3);
  const auto mesh = MakeMesh(data, kUtmX, kUtmY);
  const ColourRamp ramp(0.0, 100.0);
  for (const bool edges : {false, true}) {
    for (const int height : {151, 150, 7}) {
      SCOPED_TRACE(height);
      const View view = FitToExtents(kUtmX, kUtmY, kUtmX + 200, kUtmY + 150, 201, height, 0);
      TinDrawOptions helped;
      helped.m_drawEdges = edges;
      TinDrawOptions alone = helped;
      alone.m_useHelperThread = false;
      const RgbaImage expected = Draw(*mesh, view, ramp, alone);
      EXPECT_GT(test::CountNot(expected, kBackground), height == 7 ? 20 : 200 * 140);
      EXPECT_EQ(Draw(*mesh, view, ramp, helped).m_pixels, expected.m_pixels);
    }
  }
}

TEST(DrawTin, CloseZoomOnLargeFacesKeepsThemWatertightAndOnThePlane) {
  // Sides a hundred kilometres long at a millimetre a pixel: the corners lie some 10^8
  // pixels out, and the diagonal runs through the view.
  const MeshData square{{{-5e4, -5e4, 0}, {5e4, -5e4, 0}, {5e4, 5e4, 100}, {-5e4, 5e4, 100}},
                        {{0, 1, 2}, {0, 2, 3}}};
  const View view{kUtmX + 0.0123, kUtmY - 0.0056, 0.001, 64, 48};
  const std::vector<int> counts = CoverCounts(square, view, kUtmX, kUtmY);
  for (const int count : counts) EXPECT_EQ(count, 1);
  const ColourRamp ramp(49.0, 51.0);
  const RgbaImage image = Draw(*MakeMesh(square, kUtmX, kUtmY), view, ramp, Plain());
  for (const auto& pixel : {std::pair{0, 0}, std::pair{63, 47}, std::pair{20, 30}}) {
    WorldPoint centre = view.PixelToWorld(pixel.first + 0.5, pixel.second + 0.5);
    const double z = 50.0 + 100.0 * (centre.y - kUtmY) / 1e5;  // both faces' planes
    EXPECT_TRUE(NearColour(image.At(pixel.first, pixel.second), ramp.Colour(z), 1));
  }
}

TEST(DrawTin, EdgesRunAlongTheSides) {
  // A right triangle on whole metres, its corners on pixel centres: the lower side runs
  // along one row, the left side along one column; the pixels between stay filled.
  const MeshData data{{{0, 0, 5}, {40, 0, 5}, {0, 30, 5}}, {{0, 1, 2}}};
  const View view = WholeMetreView(kUtmX + 20.0, kUtmY + 10.0, 80, 60);
  const ColourRamp ramp(0.0, 10.0);
  TinDrawOptions options = Plain();
  options.m_drawEdges = true;
  options.m_edgeColour = PackRgba(255, 0, 0);
  const RgbaImage image = Draw(*MakeMesh(data, kUtmX, kUtmY), view, ramp, options);
  const PixelPoint origin = view.WorldToPixel(kUtmX, kUtmY);
  const int column = static_cast<int>(std::floor(origin.x));
  const int row = static_cast<int>(std::floor(origin.y));
  for (const int x : {column, column + 10, column + 39})
    EXPECT_EQ(image.At(x, row), options.m_edgeColour) << x;
  for (const int y : {row, row - 10, row - 29}) EXPECT_EQ(image.At(column, y), options.m_edgeColour) << y;
  EXPECT_EQ(image.At(column + 5, row - 5), ramp.Colour(5.0));
  EXPECT_EQ(image.At(column - 3, row - 5), kBackground);
}

TEST(DrawTin, RefusesAnImageOfAnotherSize) {
  const auto mesh = MakeMesh(test::JitteredGrid(2, 2, 0, 0, 10, 1));
  const View view{10, 10, 1.0, 20, 20};
  RgbaImage image;
  image.Reset(21, 20, kBackground);
  EXPECT_FALSE(DrawTin(*mesh, view, ColourRamp(0, 100), TinDrawOptions{}, image));
  EXPECT_EQ(test::CountNot(image, kBackground), 0);
}

}  // namespace
}  // namespace varnelo
