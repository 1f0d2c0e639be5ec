#pragma once

#include <optional>
#include <string>
#include <vector>

namespace varnelo {

// The height a trimmed TIN's grid gives nodes that no remaining face holds, unless another
// NODATA value is set.
inline constexpr double kTrimNoData = -9999.0;

// What a Create cuts away from its TIN (processing/TinTrim): nothing by default.
struct TrimSettings {
  // Every closed polyline on these layers (bytes, case-sensitive) is a boundary ring, a
  // breakline of the TIN; the faces outside the rings by the even-odd rule are removed.
  std::vector<std::string> boundaryLayers;
  std::optional<double> maxEdge;  // faces with a longer side in plan are removed

  bool Any() const { return !boundaryLayers.empty() || maxEdge.has_value(); }
};

}  // namespace varnelo
