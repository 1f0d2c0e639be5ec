#pragma once

// The options that trim a TIN, shared by every command that builds one: --boundary and
// --max-edge (and the base's own in volume), with their report.

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "cli/Json.h"
#include "processing/TinTrim.h"
#include "workspace/Workspace.h"

namespace varnelo::cli {

struct TrimArguments {
  std::optional<std::string> boundary;  // layer names separated by commas
  std::optional<double> maxEdge;
};

// --boundary LAYER[,LAYER...] (under another name for a second surface).
CLI::Option* AddBoundaryOption(CLI::App& command, std::optional<std::string>& boundary,
                               const std::string& name = "--boundary",
                               const std::string& help =
                                   "the closed polylines on these layers bound the TIN "
                                   "(even-odd: a ring inside a ring is a hole)");
// --max-edge L: a number above 0.
CLI::Option* AddMaxEdgeOption(CLI::App& command, std::optional<double>& maxEdge,
                              const std::string& name = "--max-edge",
                              const std::string& help = "remove the faces with a side longer than L in plan");
// Both of the above under their own names.
void AddTrimOptions(CLI::App& command, TrimArguments& trim);

// The options into the loaded workspace; a warning on stderr when the boundary layers hold
// no closed polyline.
void ApplyTrim(Workspace& ws, const TrimArguments& trim);

// What the trim removed (when there was one) into a build's JSON report: trimmed_faces and
// boundary_faces_removed.
void AddTrimJson(Json& report, const std::optional<TrimCounts>& counts);

}  // namespace varnelo::cli
