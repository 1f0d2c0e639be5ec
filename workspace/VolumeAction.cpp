/*
 * Loads and triangulates a base drawing when one is given, then measures the workspace's TIN
 * against it or against a level. A step that stops the run returns at once with either cancelled
 * or failure set, so the figures come only from the last step.
 */
#include "workspace/VolumeAction.h"

#include <cstdio>

#include "workspace/CreateAction.h"
#include "workspace/LoadAction.h"

namespace varnelo {

VolumeOutcome MeasureWorkspaceVolumes(const Workspace& ws, const VolumeRequest& request,
                                      ProgressReporter& progress, std::optional<std::uint32_t> seed) {
  VolumeOutcome outcome;
  if (ws.m_mesh.m_faces.empty()) {
    outcome.failure = kVolumeNoTinText;
    return outcome;
  }
  // Declared outside the block because its mesh is still needed for the indexes below.
  Workspace base;
  if (request.basePath) {
    FileProgress job(progress, "Loading Base Drawing...");
    const LoadOutcome loaded = LoadInputData(base, *request.basePath, &job, request.import);
    // Asked before the load's result, so that a cancelled load does not count as a failed one.
    if (progress.CancelRequested()) {
      outcome.cancelled = true;
      return outcome;
    }
    if (!loaded.opened) {
      outcome.failure = kErrorOpeningFile;
      return outcome;
    }
    if (LoadFailed(loaded) || !IsInputLoaded(base)) {
      outcome.failure = LoadFailed(loaded) ? loaded.failure : kVolumeNoBaseTinText;
      return outcome;
    }
    // Everything else keeps the Workspace defaults: no grid and no trim for the base.
    base.m_weldPoints = ws.m_weldPoints;
    base.m_weldTolerance = ws.m_weldTolerance;
    base.m_breaklineLayers = ws.m_breaklineLayers;
    std::int32_t rows = 0, columns = 0;
    if (!RunCreate(base, rows, columns, progress, seed)) {
      outcome.cancelled = true;
      return outcome;
    }
    if (base.m_mesh.m_faces.empty()) {
      outcome.failure = kVolumeNoBaseTinText;
      return outcome;
    }
  }
  const VolumeIndexes indexes = IndexForVolumes(ws.m_mesh, request.basePath ? &base.m_mesh : nullptr);
  if (!MeasureVolumes(*indexes.m_top, {indexes.m_base.get(), request.baseLevel}, nullptr, progress,
                      outcome.figures)) {
    outcome.cancelled = true;
    return outcome;
  }
  // The figures stay filled in here, so failure has to be looked at first.
  if (outcome.figures.m_regionArea == 0.0) outcome.failure = kVolumeNoOverlapText;
  return outcome;
}

std::string VolumeReportText(const VolumeFigures& v) {
  char text[512];
  // Limited to the buffer: a longer text is cut off at 511 characters.
  std::snprintf(text, sizeof text,
                "Fill: %.3f\nCut: %.3f\nNet: %.3f\nFill area: %.3f\nCut area: %.3f\nRegion area: %.3f\n"
                "Top area 3D: %.3f\n",
                v.m_fill, v.m_cut, v.Net(), v.m_fillArea, v.m_cutArea, v.m_regionArea, v.m_topArea3d);
  return text;
}

}  // namespace varnelo
