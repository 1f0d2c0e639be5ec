/*
 * Carries the Generalize dialog's values to and from the workspace and runs the generalization on
 * the loaded polylines. The run takes its tolerance and layer choice from the workspace, so the
 * fields have to be read successfully first.
 */
#include "workspace/GeneralizeAction.h"

#include "processing/Generalize.h"
#include "workspace/DialogNumbers.h"
#include "workspace/DialogTexts.h"

namespace varnelo {

GeneralizeFields ShowGeneralizeParameters(const Workspace& ws) {
  return GeneralizeFields{ws.m_skipOriginalLayer, FormatGeneral(ws.m_generalizeTolerance)};
}

bool ReadGeneralizeParameters(Workspace& ws, const GeneralizeFields& fields, std::string& message) {
  ws.m_skipOriginalLayer = fields.skipOriginalLayer;
  const double tolerance = ReadNumber(fields.tolerance);
  // Text without a leading number reads as 0 and is refused here, as is "0,5", which stops at the
  // comma. The negated comparison would refuse NaN too.
  if (!(tolerance > 0.0)) {
    message = kGeneralizeToleranceMessage;
    return false;
  }
  ws.m_generalizeTolerance = tolerance;
  return true;
}

GeneralizeCounts RunGeneralize(Workspace& ws) {
  GeneralizeCounts counts;
  counts.polylines = static_cast<std::int32_t>(ws.m_polylines.size());
  // Has to be counted before the loop, which changes the polylines in place.
  counts.original = PolylinePointCount(ws);
  for (const auto& polyline : ws.m_polylines) {
    if (ws.m_skipOriginalLayer && polyline->m_layer == kOriginalLayer) continue;
    GeneralizePolyline(*polyline, ws.m_generalizeTolerance);
  }
  counts.generalized = PolylinePointCount(ws);
  return counts;
}

std::string GeneralizeInfoText(const GeneralizeCounts& counts) {
  return GeneralizeInfoText(counts.polylines, counts.original, counts.generalized);
}

}  // namespace varnelo
