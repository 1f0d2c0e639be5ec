#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "geometry/InputData.h"
#include "geometry/Mesh25D.h"
#include "geometry/Vector3.h"
#include "processing/Breaklines.h"
#include "processing/Drape.h"
#include "processing/Grid.h"
#include "processing/TinBuilder.h"
#include "support/ProgressReporter.h"

namespace varnelo {

// Triangulates the welded vertices of the mesh (Delaunay, random insertion order), runs
// the grid (CreateGrid) into grid when request.createGrid is set and leaves the final TIN in
// the mesh. Without a seed the insertion order is seeded from the current time. False when
// the progress asked to cancel: the mesh and the grid then hold a part of the work, for the
// caller to drop.
bool CreateTin(Mesh25D& mesh, const GridRequest& request, GridResults& grid, ProgressReporter& progress,
               std::optional<std::uint32_t> seed = std::nullopt);

// The triangulation of CreateTin without its grid and cleanup: the mesh's vertex list holds
// the inserted vertices and the builder's history every face of the build. The grid can be
// sampled from that history before or after CleanupTin: the cleanup lists and renumbers,
// but moves no vertex and changes no node, so either order gives the same grid. nullptr
// when the progress asked to cancel during the insertions; the mesh is then half built.
std::unique_ptr<TinBuilder> BuildTin(Mesh25D& mesh, ProgressReporter& progress,
                                     std::optional<std::uint32_t> seed = std::nullopt);

// CreateTin with hard breaklines: the segments are split where they cross (new vertices,
// SplitAtCrossings), the TIN is built from all vertices, then every segment is made a chain
// of edges that no flip crosses and the rest is made Delaunay around them (a constrained
// Delaunay triangulation), all before the grid is sampled. Segments whose ends share a
// position are dropped. counts receives what the constraint step did.
bool CreateTin(Mesh25D& mesh, const GridRequest& request, GridResults& grid, ProgressReporter& progress,
               const TinConstraints& constraints, ConstraintCounts& counts,
               std::optional<std::uint32_t> seed = std::nullopt);
// BuildTin with the breaklines of CreateTin above.
std::unique_ptr<TinBuilder> BuildConstrainedTin(Mesh25D& mesh, ProgressReporter& progress,
                                                const TinConstraints& constraints, ConstraintCounts& counts,
                                                std::optional<std::uint32_t> seed = std::nullopt);

// BuildConstrainedTin with lines without heights (DrapeLines) put in after the hard
// breaklines: the TIN of the vertices and the hard breaklines gives them their heights.
// drapeCounts receives what the draping did.
std::unique_ptr<TinBuilder> BuildDrapedTin(Mesh25D& mesh, ProgressReporter& progress,
                                           const TinConstraints& constraints, const SurfaceLines& lines,
                                           ConstraintCounts& counts, DrapeCounts& drapeCounts,
                                           std::optional<std::uint32_t> seed = std::nullopt);

// Has the record blocks that a build of about `vertices` vertices will need made ahead on
// another thread (BlockCache::StartFilling), counting the vertex records too: for a caller
// that welds the vertices first. BuildTin takes what is ready by then and makes the rest.
void PrepareTinRecordsAhead(std::size_t vertices);

}  // namespace varnelo
