#pragma once

// What the commands that build a TIN (tin, contours, render) share: their weld, seed and
// breakline options, read through the Create dialog's fields, and the load of their input.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Json.h"
#include "cli/TrimOptions.h"
#include "import/SourceKind.h"
#include "processing/Breaklines.h"
#include "processing/Drape.h"
#include "workspace/CreateParameters.h"
#include "workspace/Workspace.h"

namespace varnelo::cli {

// --weld-tolerance T and --no-weld.
void AddWeldOptions(CLI::App& command, std::optional<std::string>& weldTolerance, bool& noWeld);
// --seed N: a whole number from 0 to 2^32 - 1, refused as a usage error otherwise.
void AddSeedOption(CLI::App& command, std::optional<std::uint32_t>& seed);

// --breaklines LAYER[,LAYER...].
void AddBreaklinesOption(CLI::App& command, std::optional<std::string>& breaklines);

// --drape-breaklines LAYER[,LAYER...] and --soft-breaklines LAYER[,LAYER...]; `prefix` goes
// before the names ("base-" for a second input).
// The build's options of a command that builds a TIN as tin does: --weld-tolerance,
// --no-weld, --breaklines, --drape-breaklines, --soft-breaklines, --boundary, --max-edge and
// --seed.
void AddTinBuildOptions(CLI::App& command, TinBuildArguments& build);

void AddSurfaceLineOptions(CLI::App& command, SurfaceLineOptions& options, const std::string& prefix = "",
                           const std::string& of = "");
// Their layers into the loaded workspace, with a warning on stderr for those that no
// polyline is on.
void ApplySurfaceLines(Workspace& ws, const SurfaceLineOptions& options);
// The figures of the draping (when there was one) into a build's JSON report:
// draped_vertices, drape_outside, soft_crossings, drape_failed and seconds.drape.
void AddDrapeJson(Json& report, const std::optional<DrapeCounts>& counts);

// "A,B,C" into its names; the bytes between the commas as they are.
std::vector<std::string> LayerNames(const std::string& text);

// The layers of a --breaklines (when given) into the loaded workspace; a warning on stderr
// names those that no polyline is on.
void ApplyBreaklines(Workspace& ws, const std::optional<std::string>& breaklines);

// The figures of the constraint step (when there was one) into a build's JSON report:
// breakline_segments, breakline_crossings, breakline_failed and seconds.breaklines.
void AddBreaklinesJson(Json& report, const std::optional<ConstraintCounts>& counts);

// The text of a numeric option for the dialog's reading: as given when it is a number,
// empty (which reads as 0 and is refused like a 0) when it is not.
std::string OptionNumberText(const std::string& text);

// The weld options into the dialog's fields.
void ApplyWeldOptions(const std::optional<std::string>& weldTolerance, bool noWeld, CreateFields& fields);

// The dialog's reading of the fields into the workspace (a refused value prints its message
// and gives kExitUsage), then LoadTinInput, whose time goes to loadSeconds. Returns kExitOk
// when there is data to build from, else the exit status.
int ReadFieldsAndLoad(Workspace& ws, CreateFields& fields, const std::string& path,
                      const ImportOptions& options, double& loadSeconds);

// The counts and times of a load and a TIN build without a grid.
struct TinBuildFigures {
  std::int32_t inputPoints = 0;
  std::int32_t welded = 0;
  double load = 0, weld = 0, tin = 0;
  std::optional<ConstraintCounts> breaklines;  // only with breakline layers
  std::optional<TrimCounts> trim;              // only with a boundary or a maximum side
  std::optional<DrapeCounts> drape;            // only with draped or soft layers
};

// Loads the input and builds its TIN without a grid as tin does, with the weld options read
// by the dialog's rules, the breakline layers of a --breaklines (and of the draped and soft
// options) and the terminal bar showing the build, trimmed as `trim` asks; the build's memory
// goes back afterwards. afterLoad, when given, sees the loaded workspace before the build (a
// command takes out what is no survey data). Returns kExitOk when there is a TIN (or at least
// data) to go on with, else the exit status.
int LoadAndBuildTin(Workspace& ws, const std::string& input, const ImportOptions& options,
                    const TinBuildArguments& build, TinBuildFigures& figures,
                    const std::function<void(Workspace&)>& afterLoad = {});

// Loads the input of a TIN build: "Error opening file!" when it cannot be opened (or why
// its source cannot be read), the reader's messages as warnings, "Aborting - Input Data not Loaded!" when
// nothing was read, each on stderr. Returns kExitOk when there is data to build from, else the exit status.
int LoadTinInput(Workspace& ws, const std::string& path, const ImportOptions& options);

// The counts a build's JSON report begins with: input points, welded, vertices, triangles
// and the welded points the triangulation dropped.
Json BuildCountsJson(const Workspace& ws, std::int32_t inputPoints, std::int32_t welded);

}  // namespace varnelo::cli
