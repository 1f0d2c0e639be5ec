/*
 * Checks, row by row, that SourceKindOf picks the reader from the path's extension whatever its
 * letter case. The completeDxf option splits the drawing reader into two kinds, while a point file
 * stays a point file even with the option set.
 */
#include "import/SourceKind.h"

#include <gtest/gtest.h>

namespace varnelo {
namespace {

TEST(SourceKindTest, ExtensionChoosesTheReader) {
  struct Case {
    const char* path;
    bool completeDxf;
    SourceKind kind;
  };
  // Two rows have a dot in a folder name: a/b.c/shots.csv must still count as csv, and
  // dir.las/drawing as having no extension.
  const Case cases[] = {
      {"site.dxf", false, SourceKind::kPlainDxf},
      {"site.DXF", true, SourceKind::kCompleteDxf},
      {"shots.xyz", true, SourceKind::kPointFile},
      {"shots.TXT", false, SourceKind::kPointFile},
      {"a/b.c/shots.csv", false, SourceKind::kPointFile},
      {"shots.pts", false, SourceKind::kPointFile},
      {"cloud.las", false, SourceKind::kLas},
      {"cloud.LaZ", false, SourceKind::kLaz},
      {"lines.gpkg", false, SourceKind::kGis},
      {"lines.shp", false, SourceKind::kGis},
      {"lines.geojson", false, SourceKind::kGis},
      {"lines.gml", false, SourceKind::kGis},
      {"lines.kml", false, SourceKind::kGis},
      // No known extension: the drawing reader, as before there were others.
      {"drawing", false, SourceKind::kPlainDxf},
      {"dir.las/drawing", false, SourceKind::kPlainDxf},
      {"drawing.dwg", true, SourceKind::kCompleteDxf},
  };
  for (const Case& c : cases) {
    ImportOptions options;
    options.completeDxf = c.completeDxf;
    EXPECT_EQ(SourceKindOf(c.path, options), c.kind) << c.path;
  }
}

}  // namespace
}  // namespace varnelo
