#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/FileProgress.h"

namespace varnelo {

// The model-space entities of a drawing that the plain DXF reader passes over and the
// complete reader takes: for the load report's hint to read the drawing completely.
struct CompleteReaderHint {
  std::uint64_t polylines3d = 0;     // POLYLINE with flag 8 (meshes not counted)
  std::uint64_t faces = 0;           // 3DFACE
  std::uint64_t lines = 0;           // LINE
  std::uint64_t inserts = 0;         // INSERT (MINSERT too)
  std::uint64_t withoutMarkers = 0;  // POINT, 2D POLYLINE, LWPOLYLINE without subclass markers (R12)

  bool Any() const { return polylines3d + faces + lines + inserts + withoutMarkers > 0; }
  // The kinds found with their counts, in the order above, named "3D POLYLINE", "3DFACE",
  // "LINE", "INSERT" and "R12 entity without subclass markers".
  std::vector<std::pair<std::string, std::uint64_t>> Kinds() const;
};

// One scan of the drawing's group codes (ENTITIES section only), without reading a number
// or keeping an entity. A file that cannot be opened gives nothing; one that stops being a
// drawing part way gives what was found before. progress receives the bytes read.
CompleteReaderHint FindEntitiesForCompleteReader(const std::string& path, FileProgress::Part progress = {});

}  // namespace varnelo
