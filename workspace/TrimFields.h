#pragma once

// The Create TIN&Grid dialog's trim fields: the boundary layers and the longest side a
// triangle may keep, as texts, and what the last Create removed.

#include <string>

#include "processing/TinTrim.h"
#include "workspace/TrimSettings.h"
#include "workspace/Workspace.h"

namespace varnelo {

inline constexpr const char* kMaxEdgeMessage = "Max. edge length has to be greater than zero!";

struct TrimFields {
  std::string boundaryLayers;  // names separated by commas, as the breakline field takes them
  std::string maxEdge;         // empty: no limit
};

// The settings as the fields show them: the layers joined by ", ", the length as "%lg".
TrimFields ShowTrimSettings(const TrimSettings& trim);

// The fields into the settings: the layers always; the length when it is empty (no limit)
// or a number above 0, else false with kMaxEdgeMessage and the length as it was.
bool ReadTrimFields(const TrimFields& fields, TrimSettings& trim, std::string& message);

// "Removed faces:\n  Outside: N\n  Long sides: M" for the Info box.
std::string TrimCountsText(const TrimCounts& counts);

// The warning for boundary layers that hold no closed polyline among the loaded polylines;
// empty when there are none or they hold one.
std::string NoBoundaryRingsText(const Workspace& ws);

}  // namespace varnelo
