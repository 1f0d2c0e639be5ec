#pragma once

#include <string>

#include "geometry/Mesh25D.h"

namespace varnelo {

// Writes a finished TIN as a LandXML 1.2 surface: a Surface named after the source drawing,
// its Definition of type TIN with every vertex as a point "northing easting elevation" (ids
// from 1 in vertex order) and every face as its three point ids, counter-clockwise. Written
// as it goes, so a large TIN needs no document in memory; the target is replaced only when
// the whole file is written. Returns "Error opening file!" or "Error writing file!", empty
// on success.
std::string WriteLandXml(const Mesh25D& mesh, const std::string& path, const std::string& sourceName);

// The text with &, <, >, " and ' as XML entities and each byte that is no part of valid
// UTF-8, or a control character XML does not allow, as '?'.
std::string XmlText(const std::string& text);

}  // namespace varnelo
