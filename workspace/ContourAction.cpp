#include "workspace/ContourAction.h"

#include <memory>

#include "dxf/DxfWriter.h"
#include "geometry/Polyline25D.h"
#include "processing/Generalize.h"

namespace varnelo {

const char* ContourLayerOf(std::int64_t levelIndex, std::int64_t indexEvery) {
  return indexEvery > 0 && levelIndex % indexEvery == 0 ? kIndexContourLayer : kContourLayer;
}

ContourResult MakeContours(const Mesh25D& mesh, const ContourParameters& parameters) {
  ContourResult result = TraceContours(mesh, parameters.m_levels);
  if (!(parameters.m_generalizeTolerance > 0.0)) return result;
  Polyline25D chain;
  for (ContourLine& line : result.m_lines) {
    chain.m_vertices = std::move(line.m_vertices);
    // A ring is thinned as a chain from its first vertex round to it again.
    if (line.m_closed) chain.m_vertices.push_back(chain.m_vertices.front());
    GeneralizePolyline(chain, parameters.m_generalizeTolerance);
    if (line.m_closed) chain.m_vertices.pop_back();
    line.m_vertices = std::move(chain.m_vertices);
  }
  return result;
}

PolylineList ContourDrawing(const ContourResult& contours, std::int64_t indexEvery) {
  PolylineList drawing;
  drawing.reserve(contours.m_lines.size());
  for (const ContourLine& line : contours.m_lines) {
    auto polyline = std::make_unique<Polyline25D>();
    polyline->m_layer = ContourLayerOf(line.m_levelIndex, indexEvery);
    polyline->m_vertices = line.m_vertices;
    if (line.m_closed && !line.m_vertices.empty()) polyline->m_vertices.push_back(line.m_vertices.front());
    drawing.push_back(std::move(polyline));
  }
  return drawing;
}

std::vector<std::string> SaveContours(const ContourResult& contours, const ContourParameters& parameters,
                                      const std::string& path) {
  std::vector<std::string> messages;
  DxfWriter writer(path);
  if (!writer.IsOpen()) {
    messages.emplace_back("Error opening file!");
    return messages;
  }
  bool ok = true;
  for (const ContourLine& line : contours.m_lines) {
    // A ring thinned down to two vertices is a line there and back: kept open.
    const bool closed = line.m_closed && line.m_vertices.size() >= 3;
    ok = ok && writer.WriteContour(line.m_vertices, line.m_level, closed,
                                   ContourLayerOf(line.m_levelIndex, parameters.m_indexEvery));
  }
  ok = writer.Finish() && ok;
  if (!ok) messages.emplace_back("Error writing file!");
  return messages;
}

}  // namespace varnelo
