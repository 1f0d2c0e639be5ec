#pragma once

#include <string>
#include <vector>

namespace varnelo {

// Which reader a file goes to.
enum class SourceKind {
  kPlainDxf,     // the drawing reader of the program's own (points and 2D polylines, R13 on)
  kCompleteDxf,  // every 3D entity of model space, R12 to R2018
  kPointFile,    // .xyz .txt .csv .pts
  kLas,          // .las
  kLaz,          // .laz: refused with a message to decompress it first
  kGis,          // .gpkg .shp .geojson .gml .kml through OGR
};

// The choices a load takes beside the file's name.
struct ImportOptions {
  bool completeDxf = false;  // a .dxf goes to the complete reader
  std::string columns;       // point files: the column order (PNEZD, XYZ, ...); empty: header or 3 columns
  std::vector<int> classes;  // LAS: the classifications kept; empty keeps all
};

// The reader for path, by its extension (any case). A name without one of the known
// extensions goes to the drawing reader, as every file did before there were others.
SourceKind SourceKindOf(const std::string& path, const ImportOptions& options);

}  // namespace varnelo
