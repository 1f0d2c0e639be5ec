/*
 * Renders a small TIN with points and polylines and checks the layers, the legend and the fit of
 * the view by looking at single pixels and counting colours. The usual path is ExtentsOf, then
 * FitScene for a view, then DrawScene into an image of the view's size; RenderFittedScene does all
 * of it in one call. Tests that look up a world position compute the same view themselves and map
 * the position through it. The layers are kept apart on the ground, so a pixel's colour tells
 * which layer drew it.
 */
#include "render/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "tests/render/RenderTestSupport.h"

namespace varnelo {
namespace {

using namespace test;

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// An 80 x 60 m TIN at survey coordinates, with points and a polyline beside it (not over it,
// so that every face's pixels show the TIN).
struct SceneData {
  // The fixed seed gives the same 96 faces on every run. The TIN spans 0 to 80 m east and 0 to 60
  // m north of the survey origin.
  std::unique_ptr<Mesh25D> mesh = MakeMesh(JitteredGrid(8, 6, 0.0, 0.0, 10.0, 7u), kUtmX, kUtmY);
  PointList points;
  PolylineList polylines;

  // The heights here lie far outside the TIN's 0 to 100, so any of them slipping into the height
  // range or the ramp would show at once.
  SceneData() {
    points.push_back(std::make_unique<Point25D>(Point25D{kUtmX - 10.0, kUtmY - 10.0, 5000.0}));
    points.push_back(std::make_unique<Point25D>(Point25D{kUtmX + 90.0, kUtmY + 70.0, -5000.0}));
    auto polyline = std::make_unique<Polyline25D>();
    // Ten metres north of the TIN's upper edge, and ending 30 m short of the second point.
    polyline->AppendVertex({kUtmX - 10.0, kUtmY + 70.0, 9999.0});
    polyline->AppendVertex({kUtmX + 60.0, kUtmY + 70.0, 9999.0});
    polylines.push_back(std::move(polyline));
  }
};

// The mesh's own height range, which the ramp spans.
ColourRamp RampOf(const Mesh25D& mesh) {
  // Needs a mesh with at least one vertex, since front() of an empty list is undefined.
  double minZ = mesh.m_vertices.front()->z;
  double maxZ = minZ;
  for (const Vertex25D* v : mesh.m_vertices) {
    minZ = std::min(minZ, v->z);
    maxZ = std::max(maxZ, v->z);
  }
  return ColourRamp(minZ, maxZ);
}

// The ground extents come from the points, which lie beyond the TIN on all four sides, while the
// height range comes from the TIN's vertices alone.
TEST(Scene, ExtentsCoverEverythingAndHeightsOnlyTheTin) {
  const SceneData data;
  const SceneExtents extents = ExtentsOf(*data.mesh, data.points, data.polylines);
  EXPECT_EQ(extents.m_minX, kUtmX - 10.0);
  EXPECT_EQ(extents.m_minY, kUtmY - 10.0);
  EXPECT_EQ(extents.m_maxX, kUtmX + 90.0);
  EXPECT_EQ(extents.m_maxY, kUtmY + 70.0);
  const ColourRamp ramp = RampOf(*data.mesh);
  EXPECT_EQ(extents.m_minZ, ramp.MinZ());
  EXPECT_GT(extents.m_maxZ, extents.m_minZ);
  // The vertex heights are drawn below 100, so this fails if a height of 5000 or 9999 gets in.
  EXPECT_LT(extents.m_maxZ, 100.0);
  EXPECT_TRUE(extents.m_hasTin);

  const Mesh25D empty;
  const SceneExtents pointsOnly = ExtentsOf(empty, data.points, {});
  EXPECT_FALSE(pointsOnly.m_hasTin);
  // Having no TIN is not the same as being empty: points alone still give something to fit.
  EXPECT_FALSE(pointsOnly.IsEmpty());
  EXPECT_TRUE(ExtentsOf(empty, {}, {}).IsEmpty());
}

TEST(Scene, FitShowsTheDataWholeBesideTheLegend) {
  const SceneData data;
  const SceneExtents extents = ExtentsOf(*data.mesh, data.points, data.polylines);
  const Mesh25D empty;
  const SceneExtents noTin = ExtentsOf(empty, data.points, data.polylines);
  const SceneOptions options;
  // The strip the legend takes from the data: its panel and one more margin between the two. It is
  // measured without a font because the options below set none either.
  const int room = MeasureLegend(extents.m_minZ, extents.m_maxZ, SceneLegendStyle(kHeight), nullptr).m_width +
                   options.m_margin;
  const struct {
    const char* name;
    SceneExtents extents;
    // What the options ask for, not what is drawn: in the last row it is on, yet without a TIN no
    // legend takes up room.
    bool legend;
    int right;  // the rightmost pixel position the data may reach
  } rows[] = {
      {"WithLegend", extents, true, kWidth - options.m_margin - room},
      {"LegendTurnedOff", extents, false, kWidth - options.m_margin},
      {"NoTinNoLegend", noTin, true, kWidth - options.m_margin},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    SceneOptions o;
    o.m_drawLegend = r.legend;
    const View view = FitScene(r.extents, kWidth, kHeight, o);
    EXPECT_EQ(view.m_width, kWidth);
    EXPECT_EQ(view.m_height, kHeight);
    // Pixel rows count downward, so the corner with the smallest y has the largest row: low is the
    // bottom left of the data on screen and high its top right.
    const PixelPoint low = view.WorldToPixel(r.extents.m_minX, r.extents.m_minY);
    const PixelPoint high = view.WorldToPixel(r.extents.m_maxX, r.extents.m_maxY);
    EXPECT_GE(low.x, o.m_margin - 1e-6);
    EXPECT_LE(high.y + 1e-6, kHeight);
    EXPECT_GE(high.y, o.m_margin - 1e-6);
    EXPECT_LE(low.y, kHeight - o.m_margin + 1e-6);
    EXPECT_LE(high.x, r.right + 1e-6);
    // As large as fits: the data spans the free width or the free height.
    const bool fillsWidth = std::abs((high.x - low.x) - (r.right - o.m_margin)) < 1e-6;
    const bool fillsHeight = std::abs((low.y - high.y) - (kHeight - 2 * o.m_margin)) < 1e-6;
    // One of the two is enough, as a single scale serves both directions and the tighter one
    // decides it.
    EXPECT_TRUE(fillsWidth || fillsHeight) << high.x - low.x << " x " << low.y - high.y;
  }
}

TEST(Scene, DrawsTinPolylinesPointsAndLegend) {
  const SceneData data;
  const SceneOptions options;
  const RgbaImage image =
      RenderFittedScene(*data.mesh, data.points, data.polylines, kWidth, kHeight, options);
  ASSERT_EQ(image.m_width, kWidth);
  ASSERT_EQ(image.m_height, kHeight);
  // The same extents, size and options as in the call above, so this is the view the picture was
  // drawn with.
  const View view = FitScene(ExtentsOf(*data.mesh, data.points, data.polylines), kWidth, kHeight, options);
  const auto pixel = [&](double x, double y) {
    const PixelPoint p = view.WorldToPixel(x, y);
    // Cutting off the fraction gives the pixel that contains the point; the data lies inside the
    // image, so the values are positive.
    return image.At(static_cast<int>(p.x), static_cast<int>(p.y));
  };

  const ColourRamp ramp = RampOf(*data.mesh);
  for (const Face25D* face : data.mesh->m_faces) {
    // The mean of the corners lies strictly inside a triangle, clear of the neighbouring faces.
    const double x = (face->m_v[0]->x + face->m_v[1]->x + face->m_v[2]->x) / 3.0;
    const double y = (face->m_v[0]->y + face->m_v[1]->y + face->m_v[2]->y) / 3.0;
    EXPECT_TRUE(IsShadedRampColour(pixel(x, y), ramp)) << face->m_index;
  }
  // Halfway along the polyline, which runs from -10 to 60.
  EXPECT_EQ(pixel(kUtmX + 25.0, kUtmY + 70.0), options.m_polylineColour);
  EXPECT_EQ(pixel(kUtmX - 10.0, kUtmY - 10.0), options.m_pointColour);
  EXPECT_EQ(pixel(kUtmX + 90.0, kUtmY + 70.0), options.m_pointColour);
  EXPECT_EQ(image.At(0, kHeight - 1), options.m_background);
  EXPECT_EQ(image.At(kWidth - 1, 0), options.m_background);
  // The legend's panel from the top-right corner inside the margin.
  const LegendStyle legend = SceneLegendStyle(kHeight);
  EXPECT_EQ(image.At(kWidth - options.m_margin - 1, options.m_margin), legend.m_panelColour);
  // One column further right the margin begins, so the two checks together pin down the panel's
  // right edge.
  EXPECT_EQ(image.At(kWidth - options.m_margin, options.m_margin), options.m_background);

  // Fitting and drawing apart give the same picture.
  RgbaImage again;
  // Black instead of the background colour, so the pictures can agree only if DrawScene paints the
  // background itself.
  again.Reset(kWidth, kHeight, PackRgba(0, 0, 0));
  ASSERT_TRUE(DrawScene(*data.mesh, data.points, data.polylines, view, options, again));
  EXPECT_EQ(again.m_pixels, image.m_pixels);
}

// A dimmed TIN (one of other data) has every pixel of its faces, edges and legend washed
// most of the way to the background; the points and polylines are drawn as ever, and so is
// the background.
TEST(Scene, DimmedTinIsWashedOutAndNothingElse) {
  const SceneData data;
  SceneOptions plain;
  // With edges on, they are among the pixels that have to be washed out.
  plain.m_drawEdges = true;
  SceneOptions dimmed = plain;
  dimmed.m_dimTin = true;
  const RgbaImage normal = RenderFittedScene(*data.mesh, data.points, data.polylines, kWidth, kHeight, plain);
  const RgbaImage washed =
      RenderFittedScene(*data.mesh, data.points, data.polylines, kWidth, kHeight, dimmed);
  const std::uint32_t background = plain.m_background;
  const auto distance = [background](std::uint32_t p) {
    // The channels are made signed first, since an unsigned difference would wrap below zero.
    return std::abs(int(RedOf(p)) - int(RedOf(background))) +
           std::abs(int(GreenOf(p)) - int(GreenOf(background))) +
           std::abs(int(BlueOf(p)) - int(BlueOf(background)));
  };
  long tinPixels = 0;
  for (std::size_t i = 0; i < normal.m_pixels.size(); ++i) {
    const std::uint32_t before = normal.m_pixels[i];
    const std::uint32_t after = washed.m_pixels[i];
    // These colours mark what dimming must leave alone, and those pixels have to stay exactly
    // equal.
    if (before == background || before == plain.m_pointColour || before == plain.m_polylineColour) {
      EXPECT_EQ(after, before) << i;
      continue;
    }
    // A pixel 300 away from the background may be at most 300 * 96 / 256 + 3 = 115 away once
    // dimmed.
    ++tinPixels;
    // 160 of 256 toward the background, within rounding.
    EXPECT_LE(distance(after), distance(before) * 96 / 256 + 3) << i;
  }
  // More than a quarter of the image, so that the loop has really compared a TIN.
  EXPECT_GT(tinPixels, kWidth * kHeight / 4);
  const LegendStyle legend = SceneLegendStyle(kHeight);
  EXPECT_NE(washed.At(kWidth - plain.m_margin - 1, plain.m_margin), legend.m_panelColour) << "the legend too";
}

TEST(Scene, EdgesOnlyWhenAsked) {
  const SceneData data;
  for (const bool edges : {false, true}) {
    SCOPED_TRACE(edges);
    SceneOptions options;
    options.m_drawEdges = edges;
    const RgbaImage image =
        RenderFittedScene(*data.mesh, data.points, data.polylines, kWidth, kHeight, options);
    // Counts exact matches, which works because edges are drawn in one plain colour without
    // shading.
    const auto edgePixels = std::count(image.m_pixels.begin(), image.m_pixels.end(), options.m_edgeColour);
    if (edges) {
      // Every face's three sides, each a few pixels long at least.
      EXPECT_GT(edgePixels, static_cast<long>(data.mesh->m_faces.size()) * 10);
    } else {
      EXPECT_EQ(edgePixels, 0);
    }
  }
}

// The map view's switches and additions: each changes only its own layer.
TEST(Scene, LayerOptionsShowAndHideTheirLayers) {
  SceneData data;
  // Runs between the TIN's upper edge at 60 and the other polyline at 70, so that each can be
  // looked up on its own.
  auto original = std::make_unique<Polyline25D>();
  original->m_layer = "ORIGINAL";
  original->AppendVertex({kUtmX - 10.0, kUtmY + 65.0, 0.0});
  original->AppendVertex({kUtmX + 60.0, kUtmY + 65.0, 0.0});
  data.polylines.push_back(std::move(original));
  PointList nodes;
  // Off the TIN's lower right corner but within the data's extents, so the view fitted without the
  // nodes still shows it.
  nodes.push_back(std::make_unique<Point25D>(Point25D{kUtmX + 85.0, kUtmY - 5.0, 0.0}));
  const SceneOptions plain;
  // One view for all the pictures below, so they differ by their options alone.
  const View view = FitScene(ExtentsOf(*data.mesh, data.points, data.polylines), kWidth, kHeight, plain);
  const auto draw = [&](const SceneOptions& options) {
    RgbaImage image;
    image.Reset(kWidth, kHeight, kBackground);
    EXPECT_TRUE(DrawScene(*data.mesh, data.points, data.polylines, view, options, image));
    return image;
  };
  const auto count = [](const RgbaImage& image, std::uint32_t colour) {
    return std::count(image.m_pixels.begin(), image.m_pixels.end(), colour);
  };
  const auto at = [&](const RgbaImage& image, double x, double y) {
    const PixelPoint p = view.WorldToPixel(x, y);
    return image.At(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  const ColourRamp ramp = RampOf(*data.mesh);
  const RgbaImage all = draw(plain);
  const LegendStyle legend = SceneLegendStyle(kHeight);
  // The last column of the legend's panel, just inside the right margin.
  const int legendX = kWidth - plain.m_margin - 1;

  // Without the faces: their edges alone when asked, and no legend for a ramp not shown.
  SceneOptions edgesOnly;
  edgesOnly.m_drawTin = false;
  edgesOnly.m_drawEdges = true;
  const RgbaImage edges = draw(edgesOnly);
  EXPECT_GT(count(edges, plain.m_edgeColour), static_cast<long>(data.mesh->m_faces.size()) * 10);
  // A place well inside the TIN; the next check makes sure that it does show a face when the faces
  // are drawn.
  EXPECT_FALSE(IsShadedRampColour(at(edges, kUtmX + 12.0, kUtmY + 13.0), ramp));
  EXPECT_TRUE(IsShadedRampColour(at(all, kUtmX + 12.0, kUtmY + 13.0), ramp));
  EXPECT_EQ(edges.At(legendX, plain.m_margin), plain.m_background);
  EXPECT_EQ(all.At(legendX, plain.m_margin), legend.m_panelColour);

  // A dimmed layer in its own colour, the others as ever; all of them in one colour otherwise.
  SceneOptions dimmed;
  dimmed.m_dimmedLayer = "ORIGINAL";
  EXPECT_EQ(at(draw(dimmed), kUtmX + 25.0, kUtmY + 65.0), plain.m_dimmedColour);
  // The polyline on the other layer keeps its usual colour.
  EXPECT_EQ(at(draw(dimmed), kUtmX + 25.0, kUtmY + 70.0), plain.m_polylineColour);
  EXPECT_EQ(at(all, kUtmX + 25.0, kUtmY + 65.0), plain.m_polylineColour);

  SceneOptions withNodes;
  // The options hold a pointer, so the list has to outlive the drawing.
  withNodes.m_gridNodes = &nodes;
  EXPECT_EQ(at(draw(withNodes), kUtmX + 85.0, kUtmY - 5.0), plain.m_gridNodeColour);
  EXPECT_EQ(count(all, plain.m_gridNodeColour), 0);

  SceneOptions bare;
  bare.m_drawPoints = false;
  bare.m_drawPolylines = false;
  const RgbaImage withoutThem = draw(bare);
  EXPECT_EQ(count(withoutThem, plain.m_pointColour), 0);
  EXPECT_EQ(count(withoutThem, plain.m_polylineColour), 0);
  // Shows that the zero counts above come from the switches and not from points that never appear.
  EXPECT_GT(count(all, plain.m_pointColour), 0);

  // The drawing copy and kept extents give the very same picture.
  const TinDrawing drawing = MakeTinDrawing(*data.mesh);
  const SceneExtents extents = ExtentsOf(*data.mesh, data.points, data.polylines);
  SceneOptions kept;
  // Both are pointers to locals, which have to live until the scene is drawn.
  kept.m_tinDrawing = &drawing;
  kept.m_extents = &extents;
  kept.m_drawEdges = true;
  SceneOptions fromMesh;
  fromMesh.m_drawEdges = true;
  // Compared as a truth value, so that a failure does not print whole pixel arrays.
  EXPECT_TRUE(draw(kept).m_pixels == draw(fromMesh).m_pixels);
}

TEST(Scene, WithoutFacesOnlyThePointsAndNoLegend) {
  const Mesh25D empty;
  PointList points;
  points.push_back(std::make_unique<Point25D>(Point25D{kUtmX, kUtmY, 1.0}));
  points.push_back(std::make_unique<Point25D>(Point25D{kUtmX + 30.0, kUtmY + 10.0, 2.0}));
  const SceneOptions options;
  const RgbaImage image = RenderFittedScene(empty, points, {}, kWidth, kHeight, options);
  // Two squares of m_pointSize pixels a side. The exact count also shows that the points neither
  // overlap nor get cut at the border.
  const int squares = 2 * options.m_pointSize * options.m_pointSize;
  EXPECT_EQ(std::count(image.m_pixels.begin(), image.m_pixels.end(), options.m_pointColour), squares);
  // The same number again for everything that is not background, so no legend or other layer was
  // drawn.
  EXPECT_EQ(CountNot(image, options.m_background), squares);
}

TEST(Scene, ImageOfAnotherSizeIsRefused) {
  const SceneData data;
  const SceneOptions options;
  const View view = FitScene(ExtentsOf(*data.mesh, data.points, data.polylines), kWidth, kHeight, options);
  RgbaImage image;
  // One column wider than the view.
  image.Reset(kWidth + 1, kHeight, kBackground);
  EXPECT_FALSE(DrawScene(*data.mesh, data.points, data.polylines, view, options, image));
  // The refusal has to come before any drawing, including the background.
  EXPECT_EQ(CountNot(image, kBackground), 0);
}

}  // namespace
}  // namespace varnelo
