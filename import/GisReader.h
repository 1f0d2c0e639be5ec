#pragma once

#include <string>

#include "import/ImportedData.h"
#include "support/FileProgress.h"

namespace varnelo {

// The message of a GIS file with features that carry no heights.
inline constexpr const char* kGisFeaturesWithoutZ = "features without Z were read at Z 0";

// Reads the points and lines of a GIS vector file (GeoPackage, Shapefile, GeoJSON, GML, KML)
// through OGR: Point and MultiPoint give points; LineString and MultiLineString open
// polylines; each ring of a Polygon (and of a MultiPolygon, a triangle, a TIN or a
// polyhedral surface) a closed polyline without its repeated last vertex; curves are read
// as OGR's straight-segment approximation; collections are read member by member. Each
// feature's OGR layer name is its layer. A feature without Z reads at Z 0 and the report
// gets one warning with their count. report.kinds counts the geometries read by OGR type
// name. Progress goes by features of the file's layers.
ImportOutcome ReadGisFile(const std::string& path, ImportedData& out, FileProgress::Part progress = {});

}  // namespace varnelo
