#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "geometry/Orientation.h"
#include "tests/common/OutputFileSupport.h"
#include "tests/common/ProgressRecorder.h"
#include "tests/common/RasterRead.h"
#include "tests/workspace/WorkspaceFixtures.h"
#include "workspace/CreateAction.h"
#include "workspace/GridRaster.h"

namespace varnelo {
namespace {

// The face of the final TIN that holds (x, y), boundary included; nullptr outside the hull.
const Face25D* FaceHolding(const Mesh25D& mesh, double x, double y) {
  for (const Face25D* f : mesh.m_faces) {
    bool holds = true;
    for (int k = 0; k < 3 && holds; ++k) {
      const Vertex25D& a = *f->m_v[static_cast<std::size_t>(k)];
      const Vertex25D& b = *f->m_v[static_cast<std::size_t>((k + 1) % 3)];
      holds = Orientation(a.x, a.y, b.x, b.y, x, y) >= 0;
    }
    if (holds) return f;
  }
  return nullptr;
}

// The plane through the face's corners at (x, y), by barycentric weights.
double PlaneHeight(const Face25D& f, double x, double y) {
  const Vertex25D& a = *f.m_v[0];
  const Vertex25D& b = *f.m_v[1];
  const Vertex25D& c = *f.m_v[2];
  const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  const double wa = ((b.x - x) * (c.y - y) - (b.y - y) * (c.x - x)) / area;
  const double wb = ((c.x - x) * (a.y - y) - (c.y - y) * (a.x - x)) / area;
  return wa * a.z + wb * b.z + (1.0 - wa - wb) * c.z;
}

// The rasters as a GIS reads them: every cell's centre, taken through the file's
// geotransform, has the height of the TIN's plane there, and NODATA exactly where the
// centre is outside the TIN. A half-cell shift, a flipped row order or a transposed grid
// each fail it.
TEST(GridGeoreference, ACellCentreHasTheTinsHeightThere) {
  for (const RasterFormat format : {RasterFormat::GeoTiff, RasterFormat::EsriAscii}) {
    SCOPED_TRACE(RasterExtension(format));
    Workspace ws;
    testing::LoadSurveyWithGrid(ws, 400);
    ws.m_gridResolution = 7.0;  // cells that do not divide the extents
    ws.m_substituteZeroZ = false;
    ws.m_gridNoData = -9999.0;
    std::int32_t rows = 0, columns = 0;
    testing::BarRecorder progress;
    ASSERT_TRUE(RunCreate(ws, rows, columns, progress, 3u).has_value());

    const testing::ScratchFolder folder;
    const std::string path = folder / (std::string("grid") + RasterExtension(format));
    ASSERT_EQ(SaveGridRaster(ws, path, format), "");
    const testing::ReadRaster raster = testing::OpenRaster(path);
    ASSERT_TRUE(raster.opened);
    ASSERT_EQ(raster.noData, std::optional<double>(-9999.0));
    ASSERT_GT(raster.columns, 100);
    ASSERT_GT(raster.rows, 100);
    int inside = 0, outside = 0;
    for (int row = 0; row < raster.rows; ++row) {
      for (int column = 0; column < raster.columns; ++column) {
        const double x = raster.CentreX(column, row);
        const double y = raster.CentreY(column, row);
        const Face25D* face = FaceHolding(ws.m_mesh, x, y);
        if (face == nullptr) {
          EXPECT_EQ(raster.At(column, row), -9999.0) << x << " " << y;
          ++outside;
        } else {
          EXPECT_NEAR(raster.At(column, row), PlaneHeight(*face, x, y), 1e-6) << x << " " << y;
          ++inside;
        }
      }
    }
    EXPECT_GT(inside, 10 * outside);
    EXPECT_GT(outside, 0);
  }
}

}  // namespace
}  // namespace varnelo
