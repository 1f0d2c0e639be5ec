#include "workspace/LoadAction.h"

#include <cstdint>
#include <cstdio>

#include "dxf/DxfParser.h"
#include "geometry/InputData.h"

namespace varnelo {

LoadOutcome LoadInputData(Workspace& ws, const std::string& path, FileProgress* progress) {
  DxfParser parser(path);
  if (!parser.IsOpen()) return LoadOutcome{false, false, false, parser.m_errorText};

  ClearPoints(ws.m_points);
  ClearPolylines(ws.m_polylines);
  LoadOutcome outcome{true, false, false, {}};
  const std::uint64_t size = parser.FileSize();
  parser.SetProgress({progress, 0, 2 * size});
  outcome.pointsOk = parser.ReadPoints(ws.m_points);
  parser.SetProgress({progress, size, 2 * size});
  outcome.polylinesOk = parser.ReadPolylines(ws.m_polylines);
  outcome.errorText = parser.m_errorText;
  return outcome;
}

bool LoadHadErrors(const LoadOutcome& o) {
  return o.opened && (!o.pointsOk || !o.polylinesOk);
}

std::string LoadReportText(const Workspace& ws, const LoadOutcome& o) {
  const bool errors = LoadHadErrors(o);
  std::string text = errors ? "INPUT DATA LOADED WITH ERRORS!\n\n" : "INPUT DATA SUCCESFULLY LOADED!\n\n";
  char line[64];
  std::snprintf(line, sizeof line, "Points: %d\n", static_cast<int>(ws.m_points.size()));
  text += line;
  std::snprintf(line, sizeof line, "Polylines: %d\n", static_cast<int>(ws.m_polylines.size()));
  text += line;
  std::snprintf(line, sizeof line, "--------------------\nTotal Points: %d\n",
                static_cast<int>(PointsInPolylines(ws.m_polylines)));
  text += line;
  // The reader's text starts each message with a line feed, so a blank line separates them.
  if (errors) {
    text += o.errorText;
    text += '\n';
  }
  return text;
}

}  // namespace varnelo
