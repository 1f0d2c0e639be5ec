/*
 * Checks ReadGisFile on files made on the spot in a scratch folder. A GeoPackage is written
 * through GDAL from WKT texts and read back, to show how single and multiple geometries and
 * polygon rings turn into points and polylines. A small GeoJSON text covers missing heights and a
 * feature without geometry. Damaged and absent files must end in a failed outcome that names the
 * path and loads no points.
 */
#include "import/GisReader.h"

#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include <memory>
#include <string>

#include "gridfile/GdalSession.h"
#include "tests/common/ScratchFolder.h"

namespace varnelo {
namespace {

using testing::ScratchFolder;

// Writes a GeoPackage through GDAL: one layer per entry, each feature from its WKT.
void WriteGeoPackage(const std::string& path,
                     const std::vector<std::pair<std::string, std::vector<std::string>>>& layers) {
  // Has to come before the lookup below, which finds only registered drivers.
  RegisterGdalDrivers();
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
  ASSERT_NE(driver, nullptr);
  // Zero sizes and no pixel type ask GDAL for a dataset without a raster. It is local to this
  // helper, so its scope ends before the test reads the path.
  GdalDataset dataset(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  ASSERT_TRUE(dataset);
  for (const auto& [name, wkts] : layers) {
    // wkbUnknown lets one layer take mixed types, such as a POINT next to a MULTIPOINT.
    OGRLayer* layer = dataset->CreateLayer(name.c_str(), nullptr, wkbUnknown, nullptr);
    ASSERT_NE(layer, nullptr);
    for (const std::string& wkt : wkts) {
      OGRGeometry* geometry = nullptr;
      ASSERT_EQ(OGRGeometryFactory::createFromWkt(wkt.c_str(), nullptr, &geometry), OGRERR_NONE) << wkt;
      // createFromWkt hands the geometry over to the caller. SetGeometry below stores a copy, so
      // this one still has to be freed here.
      const std::unique_ptr<OGRGeometry> owned(geometry);
      const std::unique_ptr<OGRFeature> feature(OGRFeature::CreateFeature(layer->GetLayerDefn()));
      feature->SetGeometry(owned.get());
      ASSERT_EQ(layer->CreateFeature(feature.get()), OGRERR_NONE);
    }
  }
}

TEST(GisReaderTest, GeoPackageGeometriesBecomePointsAndPolylines) {
  const ScratchFolder dir;
  const std::string path = dir / "survey.gpkg";
  WriteGeoPackage(
      path, {{"SPOTS",
              {"POINT Z (500000.125 5000000.5 101.25)",
               "MULTIPOINT Z ((500001 5000001 102),(500002 5000002 103))"}},
             {"KERBS",
              {"LINESTRING Z (500000 5000000 100,500010 5000000 100.5,500020 5000005 101)",
               "MULTILINESTRING Z ((0 0 1,1 1 2),(2 2 3,3 3 4))"}},
             {"PARCELS", {"POLYGON Z ((0 0 5,10 0 5,10 10 6,0 10 6,0 0 5),(2 2 7,3 2 7,3 3 7,2 2 7))"}}});
  ImportedData data;
  const ImportOutcome outcome = ReadGisFile(path, data);
  ASSERT_TRUE(outcome.ok) << outcome.message;

  // One POINT and the two parts of the MULTIPOINT; index 2 is the second part.
  ASSERT_EQ(data.points.size(), 3u);
  EXPECT_EQ(data.points[0]->x, 500000.125);
  EXPECT_EQ(data.points[0]->y, 5000000.5);
  EXPECT_EQ(data.points[0]->z, 101.25);
  EXPECT_EQ(data.points[2]->z, 103.0);

  // One LINESTRING, two parts of the MULTILINESTRING and two polygon rings, in the order of the
  // layers.
  ASSERT_EQ(data.polylines.size(), 5u);
  const Polyline25D& kerb = *data.polylines[0];
  EXPECT_EQ(kerb.m_layer, "KERBS");
  EXPECT_FALSE(kerb.m_closed);
  ASSERT_EQ(kerb.m_vertices.size(), 3u);
  EXPECT_EQ(kerb.m_vertices[1].z, 100.5);  // each vertex keeps its own height
  EXPECT_EQ(data.polylines[2]->m_vertices.front().x, 2.0);
  // Each ring is a closed polyline without its repeated last vertex.
  const Polyline25D& outer = *data.polylines[3];
  const Polyline25D& hole = *data.polylines[4];
  EXPECT_EQ(outer.m_layer, "PARCELS");
  EXPECT_TRUE(outer.m_closed);
  // The ring is written with five positions, the last equal to the first; the closed flag stands
  // for that repeat. The hole goes from four to three in the same way.
  EXPECT_EQ(outer.m_vertices.size(), 4u);
  EXPECT_EQ(outer.m_vertices[2].z, 6.0);
  EXPECT_TRUE(hole.m_closed);
  EXPECT_EQ(hole.m_vertices.size(), 3u);

  EXPECT_TRUE(data.report.warnings.empty());
  const std::vector<std::pair<std::string, std::uint64_t>> kinds = {
      {"Point", 3}, {"LineString", 3}, {"Polygon", 1}};
  // Parts of multiple geometries count one by one, but a polygon counts once however many rings it
  // has.
  EXPECT_EQ(data.report.kinds, kinds);
}

TEST(GisReaderTest, FeaturesWithoutZReadAtZeroWithOneWarning) {
  const ScratchFolder dir;
  const std::string path = dir.Write("lines.geojson", R"({"type": "FeatureCollection", "features": [
    {"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [1, 2]}},
    {"type": "Feature", "properties": {}, "geometry": {"type": "LineString", "coordinates": [[0, 0], [5, 5]]}},
    {"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [3, 4, 7.5]}},
    {"type": "Feature", "properties": {}, "geometry": null}
  ]})");
  ImportedData data;
  const ImportOutcome outcome = ReadGisFile(path, data);
  ASSERT_TRUE(outcome.ok) << outcome.message;
  ASSERT_EQ(data.points.size(), 2u);
  EXPECT_EQ(data.points[0]->z, 0.0);
  EXPECT_EQ(data.points[1]->z, 7.5);
  ASSERT_EQ(data.polylines.size(), 1u);
  EXPECT_EQ(data.polylines[0]->m_vertices[1].z, 0.0);
  ASSERT_EQ(data.report.warnings.size(), 1u);
  // The number counts features, not vertices: the first point and the line make 2, though three
  // positions lack a Z. The feature with a null geometry is neither loaded nor counted.
  EXPECT_EQ(data.report.warnings[0], std::string("2 ") + kGisFeaturesWithoutZ);
}

TEST(GisReaderTest, WhatIsNoGisFileFailsWithGdalsReason) {
  const ScratchFolder dir;
  for (const std::string& path : {dir.Write("broken.geojson", "{\"type\": \"FeatureCollection\", \"feat"),
                                  dir.Write("text.kml", "not xml at all"), dir.Path("missing.gpkg")}) {
    ImportedData data;
    const ImportOutcome outcome = ReadGisFile(path, data);
    EXPECT_FALSE(outcome.ok) << path;
    // Looks for the opening words and the path, since the wording of GDAL's own reason can vary.
    EXPECT_NE(outcome.message.find("Error reading GIS file: " + path), std::string::npos) << outcome.message;
    EXPECT_TRUE(data.points.empty());
  }
}

}  // namespace
}  // namespace varnelo
