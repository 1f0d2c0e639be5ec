/*
 * Defines the boundary and maximum-edge options, moves their values into a loaded workspace's trim
 * settings, and reports what the trim removed. ApplyTrim has to run after the load, since it looks
 * for closed rings among the workspace's polylines, and before the build that uses the settings.
 */
#include "cli/TrimOptions.h"

#include <cmath>
#include <cstdio>

#include "cli/TinInput.h"
#include "processing/BoundaryRegion.h"

namespace varnelo::cli {

CLI::Option* AddBoundaryOption(CLI::App& command, std::optional<std::string>& boundary,
                               const std::string& name, const std::string& help) {
  return command.add_option(name, boundary, help)
      ->type_name("LAYER[,LAYER...]")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

CLI::Option* AddMaxEdgeOption(CLI::App& command, std::optional<double>& maxEdge, const std::string& name,
                              const std::string& help) {
  // The callback runs during parsing, after this function has returned: `name` is therefore
  // captured by copy, while `maxEdge` is a reference and must still exist then.
  return command
      .add_option_function<double>(
          name,
          [&maxEdge, name](double given) {
            if (!std::isfinite(given) || !(given > 0.0))
              throw CLI::ValidationError(name, "needs a number above 0");
            maxEdge = given;
          },
          help)
      ->type_name("L")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

void AddTrimOptions(CLI::App& command, TrimArguments& trim) {
  AddBoundaryOption(command, trim.boundary);
  AddMaxEdgeOption(command, trim.maxEdge);
}

void ApplyTrim(Workspace& ws, const TrimArguments& trim) {
  // Both settings are overwritten even when the options are absent, so no earlier trim carries
  // over.
  ws.m_trim.maxEdge = trim.maxEdge;
  ws.m_trim.boundaryLayers.clear();
  if (!trim.boundary) return;
  ws.m_trim.boundaryLayers = LayerNames(*trim.boundary);
  // Only a warning: the layer names stay set and the run goes on.
  if (BoundaryRings(ws.m_polylines, ws.m_trim.boundaryLayers).empty())
    std::fprintf(stderr, "warning: No closed polylines on the boundary layers: %s\n", trim.boundary->c_str());
}

void AddTrimJson(Json& report, const std::optional<TrimCounts>& counts) {
  if (!counts) return;
  report["trimmed_faces"] = counts->trimmed;
  report["boundary_faces_removed"] = counts->boundaryRemoved;
}

}  // namespace varnelo::cli
