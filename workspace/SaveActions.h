#pragma once

#include <string>
#include <vector>

#include "workspace/Workspace.h"

namespace varnelo {

// The Save of the Create TIN&Grid dialog: the TIN and the grid points to dxfPath and, when a
// grid was requested, the grid file beside it. Returns the messages to show, in order;
// empty when everything was saved.
std::vector<std::string> SaveTinResults(const Workspace& ws, const std::string& dxfPath);
// The same with the grid file's path given instead of derived from dxfPath.
std::vector<std::string> SaveTinResults(const Workspace& ws, const std::string& dxfPath,
                                        const std::string& xyzPath);

// The Save of the Generalize Polylines dialog: the loaded points and the polylines.
std::vector<std::string> SaveGeneralizeResults(const Workspace& ws, const std::string& dxfPath);

}  // namespace varnelo
