#include "render/TinDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "render/DrawTin.h"
#include "tests/render/RenderTestSupport.h"

namespace varnelo {
namespace {

using namespace test;

RgbaImage DrawEither(const Mesh25D* mesh, const TinDrawing* drawing, const View& view, const ColourRamp& ramp,
                     const TinDrawOptions& options) {
  RgbaImage image;
  image.Reset(view.m_width, view.m_height, kBackground);
  const bool drawn = mesh != nullptr ? DrawTin(*mesh, view, ramp, options, image)
                                     : DrawTin(*drawing, view, ramp, options, image);
  EXPECT_TRUE(drawn);
  return image;
}

// The copy must show what the mesh shows, pixel for pixel: the whole mesh, a close zoom
// whose faces reach far past the image (most tiles off it), a view half off the data and
// one off it entirely, each with and without shading and edges, with and without the helper
// thread, at survey coordinates.
TEST(TinDrawing, DrawsTheSamePixelsAsTheMesh) {
  // 30 x 20 squares of 9.5 m: 1200 faces, several tiles.
  const MeshData data = JitteredGrid(30, 20, -140.0, -95.0, 9.5, 11);
  const auto mesh = MakeMesh(data, kUtmX, kUtmY);
  const TinDrawing drawing = MakeTinDrawing(*mesh);
  ASSERT_EQ(drawing.m_faces.size(), mesh->m_faces.size());
  ASSERT_GT(drawing.m_tiles.size(), 2u);
  const ColourRamp ramp(0.0, 100.0);
  const struct {
    const char* name;
    View view;
  } views[] = {
      {"whole", View{kUtmX + 2.3, kUtmY - 1.7, 0.75, 400, 300}},
      {"close zoom", View{kUtmX + 13.37, kUtmY + 21.11, 0.02, 160, 120}},
      {"half off", View{kUtmX + 150.0, kUtmY + 40.0, 0.5, 320, 240}},
      {"off the data", View{kUtmX + 900.0, kUtmY, 0.5, 64, 48}},
      {"tiny", View{kUtmX, kUtmY, 20.0, 17, 13}},
  };
  for (const auto& v : views) {
    for (const bool shade : {false, true}) {
      for (const bool edges : {false, true}) {
        for (const bool helper : {false, true}) {
          SCOPED_TRACE(::testing::Message()
                       << v.name << " shade " << shade << " edges " << edges << " helper " << helper);
          TinDrawOptions options;
          options.m_hillShade = shade;
          options.m_drawEdges = edges;
          options.m_useHelperThread = helper;
          const RgbaImage fromMesh = DrawEither(mesh.get(), nullptr, v.view, ramp, options);
          const RgbaImage fromCopy = DrawEither(nullptr, &drawing, v.view, ramp, options);
          EXPECT_TRUE(fromMesh.m_pixels == fromCopy.m_pixels);
        }
      }
    }
  }
  // Not an empty picture that trivially agrees.
  TinDrawOptions options;
  EXPECT_GT(CountNot(DrawEither(nullptr, &drawing, views[0].view, ramp, options), kBackground), 10000);
  EXPECT_GT(CountNot(DrawEither(nullptr, &drawing, views[1].view, ramp, options), kBackground),
            160 * 120 - 1);
}

// Every face is kept with its corners in order, tiles cover the faces in turn and box their
// corners, and faces that lie together on the ground lie together in the copy.
TEST(TinDrawing, KeepsEveryFaceInTilesThatBoxThem) {
  const MeshData data = JitteredGrid(40, 40, 0.0, 0.0, 5.0, 3);
  const auto mesh = MakeMesh(data, kUtmX + 0.25, kUtmY);
  // One vertex whose number does not give its place: looked up instead.
  mesh->m_vertices[7]->m_index = kNoIndex;
  const TinDrawing drawing = MakeTinDrawing(*mesh);
  EXPECT_EQ(drawing.m_originX, kUtmX + 100.0);
  EXPECT_EQ(drawing.m_originY, kUtmY + 100.0);
  ASSERT_EQ(drawing.m_faces.size(), mesh->m_faces.size());
  ASSERT_EQ(drawing.m_shades.size(), drawing.m_faces.size());
  EXPECT_EQ(drawing.m_vertices.size(), mesh->m_vertices.size());

  // The faces as sets of absolute corners, in either list.
  using Key = std::array<double, 6>;
  const auto sorted = [](std::array<std::pair<double, double>, 3> corners) {
    std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end()), corners.end());
    return Key{corners[0].first,  corners[0].second, corners[1].first,
               corners[1].second, corners[2].first,  corners[2].second};
  };
  std::set<Key> fromMesh;
  for (const Face25D* f : mesh->m_faces) {
    fromMesh.insert(sorted({std::pair{f->m_v[0]->x, f->m_v[0]->y}, std::pair{f->m_v[1]->x, f->m_v[1]->y},
                            std::pair{f->m_v[2]->x, f->m_v[2]->y}}));
  }
  std::set<Key> fromCopy;
  std::uint32_t first = 0;
  double tileWidths = 0.0;
  for (const TinDrawing::Tile& tile : drawing.m_tiles) {
    ASSERT_GT(tile.m_end, first);
    ASSERT_LE(tile.m_end - first, TinDrawing::kTileFaces);
    for (std::uint32_t f = first; f < tile.m_end; ++f) {
      std::array<std::pair<double, double>, 3> corners;
      for (std::size_t i = 0; i < 3; ++i) {
        const Vector3& v = drawing.m_vertices[drawing.m_faces[f][i]];
        EXPECT_TRUE(v.x >= tile.m_minX && v.x <= tile.m_maxX && v.y >= tile.m_minY && v.y <= tile.m_maxY);
        corners[i] = {v.x + drawing.m_originX, v.y + drawing.m_originY};
      }
      fromCopy.insert(sorted(corners));
    }
    tileWidths += tile.m_maxX - tile.m_minX;
    first = tile.m_end;
  }
  EXPECT_EQ(first, drawing.m_faces.size());
  EXPECT_TRUE(fromMesh == fromCopy);
  // 3200 faces over 200 m: a tile of 256 faces along the curve spans about a quarter of it,
  // where tiles of faces in the mesh's row order would span the whole width.
  EXPECT_LT(tileWidths / drawing.m_tiles.size(), 80.0);
}

TEST(TinDrawing, AMeshWithoutFacesGivesAnEmptyCopyThatDrawsNothing) {
  const MeshData data{{{0, 0, 1}, {10, 0, 2}, {0, 10, 3}}, {}};
  const auto mesh = MakeMesh(data, kUtmX, kUtmY);
  const TinDrawing drawing = MakeTinDrawing(*mesh);
  EXPECT_TRUE(drawing.IsEmpty());
  EXPECT_TRUE(drawing.m_vertices.empty());
  const View view{kUtmX, kUtmY, 0.1, 50, 40};
  const RgbaImage image = DrawEither(nullptr, &drawing, view, ColourRamp(0.0, 5.0), TinDrawOptions());
  EXPECT_EQ(CountNot(image, kBackground), 0);
}

}  // namespace
}  // namespace varnelo
