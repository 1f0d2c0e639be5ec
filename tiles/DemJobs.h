#pragma once

#include <cstdint>
#include <string>

#include "geometry/InputData.h"
#include "tiles/DemPlan.h"
#include "tiles/PointBins.h"
#include "tiles/TileSampler.h"

namespace varnelo {

// Makes DIR (and its parents) with fresh, empty folders for the bins, the welded bins and
// the tiles' rasters; what an earlier plan left there goes. Returns the error text, empty
// on success.
std::string PrepareDemDir(const std::string& dir);

// After the binning: welds the bins, lays out the grid and its tiles, makes the hard
// breaklines from the polylines given (MakeDemLines) and writes the plan. Returns the error
// text, empty on success.
std::string FinishDemPlan(const std::string& dir, const PointBinner& binner, DemPlan& plan,
                          const PolylineList& breaklines = {});

// Writes DIR/jobs.txt: one line per tile, "PROGRAM dem-tile DIR I", each word quoted for
// the shell where it needs it.
std::string WriteDemJobs(const std::string& dir, const DemPlan& plan, const std::string& program);

// One tile job: samples tile I of the plan in DIR and writes its raster, showing the
// sampling on progress when given (SampleDemTile). Returns the error text, empty on success.
std::string RunDemTile(const std::string& dir, const DemPlan& plan, std::int64_t tile, TileFigures& figures,
                       ProgressReporter* progress = nullptr);

}  // namespace varnelo
