#pragma once

#include <string>

#include "support/FileProgress.h"
#include "workspace/Workspace.h"

namespace varnelo {

// The message shown when the chosen input file cannot be opened.
inline constexpr const char* kErrorOpeningFile = "Error opening file!";

// What one load did: whether the file opened, the results of the two reader passes and
// the reader's accumulated error text.
struct LoadOutcome {
  bool opened;
  bool pointsOk;
  bool polylinesOk;
  std::string errorText;
};

// Replaces the loaded points and polylines with those of the DXF file at path. A file that
// cannot be opened leaves the workspace unchanged; otherwise whatever the passes read stays
// loaded, even when a pass ended with an error. progress, when given, sees both reader passes
// as one job of twice the file's size in bytes.
LoadOutcome LoadInputData(Workspace& ws, const std::string& path, FileProgress* progress = nullptr);

// True when the file opened but a reader pass ended with an error.
bool LoadHadErrors(const LoadOutcome& o);

// The report of a load that opened the file: counts of points, polylines and polyline
// vertices; after an error it says so and ends with the reader's messages.
std::string LoadReportText(const Workspace& ws, const LoadOutcome& o);

}  // namespace varnelo
