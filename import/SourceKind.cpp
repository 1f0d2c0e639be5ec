/*
 * Picks the reader for a path from the text after its last dot alone. The file itself is not
 * opened, and the options matter only once no listed extension has matched.
 */
#include "import/SourceKind.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace varnelo {

namespace {

std::string LowerExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last separator belongs to a folder: "survey.v2/points" has no extension,
  // gives an empty string and so ends at the drawing readers.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

bool OneOf(const std::string& ext, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), ext) != list.end();
}

}  // namespace

SourceKind SourceKindOf(const std::string& path, const ImportOptions& options) {
  const std::string ext = LowerExtension(path);
  if (OneOf(ext, {"xyz", "txt", "csv", "pts"})) return SourceKind::kPointFile;
  if (ext == "las") return SourceKind::kLas;
  if (ext == "laz") return SourceKind::kLaz;
  if (OneOf(ext, {"gpkg", "shp", "geojson", "gml", "kml"})) return SourceKind::kGis;
  return options.completeDxf ? SourceKind::kCompleteDxf : SourceKind::kPlainDxf;
}

}  // namespace varnelo
