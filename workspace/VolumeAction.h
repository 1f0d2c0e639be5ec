#pragma once

// The desktop program's volumes: the workspace's TIN measured against the TIN of a second
// drawing, built with the workspace's Create parameters, or against a level.

#include <optional>
#include <string>

#include "import/SourceKind.h"
#include "processing/Volume.h"
#include "support/ProgressReporter.h"
#include "workspace/Workspace.h"

namespace varnelo {

struct VolumeRequest {
  std::optional<std::string> basePath;  // the base drawing; without one, the level
  double baseLevel = 0.0;
  ImportOptions import{};
};

struct VolumeOutcome {
  bool cancelled = false;
  std::string failure;  // why there are no figures; empty when there are
  VolumeFigures figures{};
};

// Measures the workspace's TIN (the top, as it is) against the base. The base drawing is
// loaded and triangulated in a workspace of its own with the top's weld and breakline
// parameters and no grid; the loaded data and results of ws stay as they are.
VolumeOutcome MeasureWorkspaceVolumes(const Workspace& ws, const VolumeRequest& request,
                                      ProgressReporter& progress,
                                      std::optional<std::uint32_t> seed = std::nullopt);

// The figures as lines of text: "Fill: 12.345" and so on, three decimals, in the drawing's
// units.
std::string VolumeReportText(const VolumeFigures& v);

// The texts of the volume action.
inline constexpr const char* kVolumesTitle = "Volumes";
inline constexpr const char* kVolumeNoTinText = "Create a TIN first: the volumes are measured from it.";
inline constexpr const char* kVolumeBaseLevelQuestion =
    "Base level (leave empty to measure against a base drawing):";
inline constexpr const char* kVolumeBaseLevelMessage = "The base level must be a number.";
inline constexpr const char* kVolumeNoBaseTinText = "The base drawing gives no TIN to measure against.";
inline constexpr const char* kVolumeNoOverlapText = "The surfaces do not overlap.";

}  // namespace varnelo
