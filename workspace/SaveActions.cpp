/*
 * Saves the workspace's results to files and returns the messages to show. The TIN saves pass
 * everything to a TinSave object, while the generalize save writes points and then polylines to a
 * DXF itself.
 */
#include "workspace/SaveActions.h"

#include <cstdint>
#include <optional>

#include "dxf/DxfWriter.h"
#include "workspace/TinSave.h"

namespace varnelo {

std::vector<std::string> SaveTinResults(const Workspace& ws, const std::string& dxfPath,
                                        FileProgress* progress, std::vector<std::string>* written) {
  // No grid path is given here; the other overload passes the caller's.
  return TinSave(ws, dxfPath, std::nullopt).Finish(progress, written);
}

std::vector<std::string> SaveTinResults(const Workspace& ws, const std::string& dxfPath,
                                        const std::string& xyzPath, FileProgress* progress,
                                        std::vector<std::string>* written) {
  return TinSave(ws, dxfPath, xyzPath).Finish(progress, written);
}

std::vector<std::string> SaveGeneralizeResults(const Workspace& ws, const std::string& dxfPath,
                                               FileProgress* progress) {
  std::vector<std::string> messages;
  DxfWriter writer(dxfPath);
  if (!writer.IsOpen()) {
    messages.emplace_back("Error opening file!");
    return messages;
  }
  const std::uint64_t points = ws.m_points.size();
  const std::uint64_t total = points + PointsInPolylines(ws.m_polylines);
  writer.SetProgress({progress, 0, total});
  bool ok = writer.WritePoints(ws.m_points);
  // With 300 points and 700 polyline vertices, this part starts at 300 of 1000.
  writer.SetProgress({progress, points, total});
  // The write stands left of && so that the polylines are written even after the points failed.
  ok = writer.WritePolylines(ws.m_polylines) && ok;
  writer.SetProgress({});
  // Asked before Finish, so a cancelled file is discarded instead. The list returned is empty as
  // after a success; the caller has to ask progress which it was.
  if (progress != nullptr && progress->Cancelled()) {
    writer.Discard();
    return messages;
  }
  ok = writer.Finish() && ok;
  if (!ok) messages.emplace_back("Error writing file!");
  return messages;
}

}  // namespace varnelo
