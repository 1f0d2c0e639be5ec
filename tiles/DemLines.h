#pragma once

#include <string>
#include <vector>

#include "geometry/InputData.h"
#include "tiles/DemPlan.h"

namespace varnelo {

// The hard breaklines of a plan, made as a whole build makes them: each polyline vertex
// taken as the welded point it was welded into, the segments split where they cross (the
// crossings become vertices of their own), segments whose ends were welded into one
// dropped. Every polyline given is a breakline; closed ones also join their last vertex to
// their first. Needs the welded bins and the plan's weld tolerance. False when a bin cannot
// be read.
bool MakeDemLines(const std::string& dir, const PolylineList& breaklines, DemPlan& plan);

// The plan's segments (positions in plan.lineSegments) whose box meets the region, boundary
// included, in their order.
std::vector<std::size_t> SegmentsMeeting(const DemPlan& plan, const PointBox& region);

// The breaklines in DIR/lines.bin (none when the plan has none: no file). Load gives an
// error text, empty on success; a plan without the file has no lines.
bool SaveDemLines(const std::string& dir, const DemPlan& plan);
std::string LoadDemLines(const std::string& dir, DemPlan& plan);

}  // namespace varnelo
