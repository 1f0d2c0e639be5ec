#pragma once

#include <cstdint>
#include <string>

#include "workspace/Workspace.h"

namespace varnelo {

// The layer whose polylines the Generalize action leaves alone while asked to.
inline constexpr const char* kOriginalLayer = "ORIGINAL";

// The parameter controls of the Generalize Polylines dialog as values.
struct GeneralizeFields {
  bool skipOriginalLayer = true;
  std::string tolerance;
};

// The workspace as the controls show it (tolerance as "%lg").
GeneralizeFields ShowGeneralizeParameters(const Workspace& ws);

// Stores the check box, then the tolerance when it is greater than zero; otherwise leaves
// the tolerance as it was, puts the message into `message` and returns false.
bool ReadGeneralizeParameters(Workspace& ws, const GeneralizeFields& fields, std::string& message);

// Point counts of one Generalize run.
struct GeneralizeCounts {
  std::int32_t polylines = 0;
  std::int32_t original = 0;     // vertices of all polylines before
  std::int32_t generalized = 0;  // and after
};

// Generalizes the loaded polylines in place with the workspace's tolerance. While
// m_skipOriginalLayer is set, polylines in layer "ORIGINAL" (exactly that name) are left
// as they are; with it cleared every polyline is generalized.
GeneralizeCounts RunGeneralize(Workspace& ws);

// The dialog's info text after a run.
std::string GeneralizeInfoText(const GeneralizeCounts& counts);

}  // namespace varnelo
