#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/InputData.h"
#include "geometry/Mesh25D.h"
#include "processing/Breaklines.h"
#include "processing/Grid.h"
#include "processing/TinBuilder.h"
#include "processing/TinTrim.h"
#include "support/ProgressReporter.h"
#include "workspace/Workspace.h"

namespace varnelo {

// Create refuses to run ("Aborting - Input Data not Loaded!") without points and polylines.
inline bool IsInputLoaded(const Workspace& ws) {
  return !ws.m_points.empty() || !ws.m_polylines.empty();
}

// The first step of the Create action: welds the loaded points and then the polyline points
// into the empty mesh and names the segments of the polylines on the workspace's breakline
// layers by the vertices their points became (none without breakline layers). The polylines
// on draped and soft layers are left out. The rings of the boundary layers join the
// breaklines and go to `trim` with the maximum side. Returns the vertex count.
std::int32_t WeldForCreate(Mesh25D& mesh, const Workspace& ws, ProgressReporter& progress,
                           TinConstraints& breaklines, TrimRequest& trim);

// Whether the Create puts in lines without heights: draped or soft layers are named.
inline bool HasSurfaceLines(const Workspace& ws) {
  return !ws.m_drapeLayers.empty() || !ws.m_softLayers.empty();
}
// Whether a layer's polylines give no heights: a draped or a soft layer.
bool IsSurfaceLineLayer(const Workspace& ws, const std::string& layer);

// The triangulation of the Create action on the welded mesh: with breakline layers, the TIN
// constrained by the breaklines (BuildConstrainedTin; counts receives what the constraint
// step did), else the plain Delaunay TIN (BuildTin; counts is emptied). With draped or soft
// layers their lines are put in after the breaklines (BuildDrapedTin; drapeCounts receives
// what the draping did, and is emptied without them). nullptr when the progress asked to
// cancel.
std::unique_ptr<TinBuilder> TriangulateForCreate(Mesh25D& mesh, const Workspace& ws,
                                                 const TinConstraints& breaklines, ProgressReporter& progress,
                                                 std::optional<std::uint32_t> seed,
                                                 std::optional<ConstraintCounts>& counts,
                                                 std::optional<DrapeCounts>& drapeCounts);

// The trim of the Create action on the cleaned-up mesh: what the workspace's trim settings
// remove (TrimTin); nothing without them.
std::optional<TrimCounts> TrimForCreate(Mesh25D& mesh, const Workspace& ws, const TrimRequest& trim);

// The grid fields of the workspace's Create parameters; with trim settings, the grid is the
// trimmed TIN's, and its NODATA kTrimNoData unless one is set.
GridRequest GridRequestOf(const Workspace& ws);

// Results for a grid step to write into: what the workspace and the dialog's counts hold
// now, which a step that makes no grid leaves as they are.
GridResults GridResultsOf(const Workspace& ws, std::int32_t rows, std::int32_t columns);

// A grid step's results into the workspace (the grid points with how they were sampled, and
// the corners, which the step may have replaced by the mesh extents) and into the dialog's
// counts.
void TakeGridResults(Workspace& ws, GridResults& grid, std::int32_t& rows, std::int32_t& columns);

// The processing of the Create action: welds the loaded points and then the polyline points
// into a new mesh and builds the TIN (constrained by the breakline layers' polylines when
// there are any; trimmed by the trim settings; with the grid when m_createGrid is set,
// sampled after the trim when there is one) from the workspace's parameters;
// the new mesh, grid points and breakline counts then replace the workspace's. rows
// and columns are the dialog's grid counts: written only by a grid step. The grid step may
// replace the workspace's corners by the mesh extents. Without a seed the insertion order is
// seeded from the current time. Returns the number of vertices that welding made, before the
// triangulation dropped any; nothing when the progress asked to cancel, and then the
// workspace, rows and columns are as they were.
std::optional<std::int32_t> RunCreate(Workspace& ws, std::int32_t& rows, std::int32_t& columns,
                                      ProgressReporter& progress,
                                      std::optional<std::uint32_t> seed = std::nullopt);

// Gives back the record blocks that builds freed and that are kept for a next build: for a
// caller that makes no build for a while, so that the memory is there for what comes next
// (the command line's save after its one Create; the desktop program once the Create
// TIN&Grid dialog is closed).
void ReleaseBuildMemory();

}  // namespace varnelo
