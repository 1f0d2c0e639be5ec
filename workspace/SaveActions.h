#pragma once

#include <string>
#include <vector>

#include "support/FileProgress.h"
#include "workspace/Workspace.h"

namespace varnelo {

// The Save of the Create TIN&Grid dialog (TinSave, the save the command line's run makes
// too): the TIN and the grid points to dxfPath and, when a grid was requested, the grid file
// beside it. Returns the messages to show, in order;
// empty when everything was saved. progress, when given, sees the whole save as one job:
// the records of the TIN (faces and vertices), the grid points in the DXF file and, with a
// grid, once more in the grid file. A save whose job is cancelled puts neither file in
// place and has no message. written, when given, receives the paths of the files put in
// place.
std::vector<std::string> SaveTinResults(const Workspace& ws, const std::string& dxfPath,
                                        FileProgress* progress = nullptr,
                                        std::vector<std::string>* written = nullptr);
// The same with the grid file's path given instead of derived from dxfPath.
std::vector<std::string> SaveTinResults(const Workspace& ws, const std::string& dxfPath,
                                        const std::string& xyzPath, FileProgress* progress = nullptr,
                                        std::vector<std::string>* written = nullptr);

// The Save of the Generalize Polylines dialog: the loaded points and the polylines, which
// progress, when given, sees as one job of the points and the polyline vertices; once it
// is cancelled the file is not put in place and there is no message.
std::vector<std::string> SaveGeneralizeResults(const Workspace& ws, const std::string& dxfPath,
                                               FileProgress* progress = nullptr);

}  // namespace varnelo
