#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/InputData.h"
#include "geometry/Mesh25D.h"
#include "processing/Breaklines.h"
#include "support/StatusTexts.h"
#include "workspace/Workspace.h"

namespace varnelo {

// Messages of the two processing dialogs.
inline constexpr const char* kWeldToleranceMessage = "Weld tolerance has to be greater than zero!";
inline constexpr const char* kGridResolutionMessage = "Grid resolution has to be greater than zero!";
inline constexpr const char* kGridCornersMessage = "Grid corner points not correctly defined!";
inline constexpr const char* kGridTooLargeMessage = "Grid too large for the chosen resolution!";
inline constexpr const char* kInputNotLoadedMessage = "Aborting - Input Data not Loaded!";
// Shown when the Create dialog's NODATA field, ticked, holds no number.
inline constexpr const char* kNoDataMessage = "NODATA value has to be a number!";
inline constexpr const char* kGeneralizeToleranceMessage =
    "Generalize tolerance has to be greater than zero!";

// What the corner edits show while the corners stand for the whole TIN.
inline constexpr const char* kAllPoints = "All Points";

// The Create dialog's counts text after a cancelled run, which left the workspace as it was.
inline constexpr const char* kCreateCancelledText = "Cancelled - the data are as before.";

// Loaded points plus the vertices of all polylines: "Original" of the Create dialog.
std::int32_t InputPointCount(const Workspace& ws);
// The vertices of all polylines: "Original" of the Generalize dialog.
std::int32_t PolylinePointCount(const Workspace& ws);

// The Create dialog's counts text (static 1010): before a run, with dashes ...
std::string CreateCountsText(std::int32_t inputPointCount);
// ... and after it, from the finished mesh and grid points.
std::string CreateCountsText(std::int32_t inputPointCount, const Workspace& ws, std::int32_t rows,
                             std::int32_t columns);

// The Create dialog's extents text (static 1018): before a run, with dashes ...
std::string CreateExtentsText();
// ... and after it, from the mesh extents.
std::string CreateExtentsText(const Mesh25D& mesh);

// The Create dialog's breakline figures after a run with breakline layers: segments and
// crossings, and the failed segments when there are any.
std::string BreaklineCountsText(const ConstraintCounts& counts);
// The same for the lines without heights after a run with draped or soft layers: the
// vertices draped, the soft lines' crossings and, when there are any, the points left out
// beyond the hull and the pieces that failed.
std::string DrapeCountsText(const DrapeCounts& counts);
// The report of breakline layers that no polyline is on: "Breakline layers without
// polylines: A, B".
std::string LayersWithoutPolylinesText(const std::vector<std::string>& layers);
// The layer names a user can choose breakline layers from, one a line: those of the loaded
// polylines, the first kShownLayerNames of them and how many more.
inline constexpr std::size_t kShownLayerNames = 20;
std::string PolylineLayersText(const PolylineList& polylines);

// The Generalize dialog's info text: before a run, with a dash for the result ...
std::string GeneralizeInfoText(std::int32_t polylines, std::int32_t original);
// ... and after it.
std::string GeneralizeInfoText(std::int32_t polylines, std::int32_t original, std::int32_t generalized);

}  // namespace varnelo
