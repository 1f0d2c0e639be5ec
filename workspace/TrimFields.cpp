/*
 * Turns the trim settings into field texts and back, an empty length text standing for no limit
 * both ways, and builds the texts for removed faces and for layers without a ring.
 */
#include "workspace/TrimFields.h"

#include <cmath>
#include <optional>

#include "workspace/CreateParameters.h"
#include "workspace/DialogNumbers.h"

namespace varnelo {

TrimFields ShowTrimSettings(const TrimSettings& trim) {
  return {ShowLayerNames(trim.boundaryLayers), trim.maxEdge ? FormatGeneral(*trim.maxEdge) : std::string()};
}

bool ReadTrimFields(const TrimFields& fields, TrimSettings& trim, std::string& message) {
  trim.boundaryLayers = ReadLayerNames(fields.boundaryLayers);
  // Blanks and tabs alone clear the limit, while "0" is refused below; by then the layers have
  // already been replaced.
  if (fields.maxEdge.find_first_not_of(" \t") == std::string::npos) {
    trim.maxEdge.reset();
    return true;
  }
  const std::optional<double> length = ReadWholeNumber(fields.maxEdge);
  if (!length || !std::isfinite(*length) || !(*length > 0.0)) {
    message = kMaxEdgeMessage;
    return false;
  }
  trim.maxEdge = length;
  return true;
}

std::string TrimCountsText(const TrimCounts& counts) {
  return "Removed faces:\n  Outside: " + std::to_string(counts.boundaryRemoved) +
         "\n  Long sides: " + std::to_string(counts.trimmed);
}

std::string NoBoundaryRingsText(const Workspace& ws) {
  const std::vector<std::string>& layers = ws.m_trim.boundaryLayers;
  // Without layers the ring search is skipped and there is no warning.
  if (layers.empty() || !BoundaryRings(ws.m_polylines, layers).empty()) return {};
  return "No closed polylines on the boundary layers: " + ShowLayerNames(layers);
}

}  // namespace varnelo
