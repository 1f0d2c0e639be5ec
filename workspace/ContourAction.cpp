/*
 * Traces contours from a TIN, thins them, and turns the result into a drawing or a DXF file.
 * MakeContoursAside runs MakeContours on a helper thread, with a relay carrying the counts one way
 * and a cancel the other. The drawing and the save read the finished result without changing it,
 * and both pick layers through ContourLayerOf, so the same index spacing gives the same layers.
 */
#include "workspace/ContourAction.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <future>
#include <memory>

#include "dxf/DxfWriter.h"
#include "geometry/Polyline25D.h"
#include "processing/Generalize.h"
#include "support/HelperThread.h"

namespace varnelo {

// The test for a positive indexEvery comes first, since % by zero is undefined. Negative levels
// count too: with 5, levels -5, 0 and 10 are index contours, while 7 leaves 2 and stays plain.
const char* ContourLayerOf(std::int64_t levelIndex, std::int64_t indexEvery) {
  return indexEvery > 0 && levelIndex % indexEvery == 0 ? kIndexContourLayer : kContourLayer;
}

ContourResult MakeContours(const Mesh25D& mesh, const ContourParameters& parameters,
                           FileProgress::Part progress) {
  ContourResult result = TraceContours(mesh, parameters.m_levels, progress);
  // Written as a negation so that a NaN tolerance returns the lines unthinned as well.
  if (result.m_cancelled || !(parameters.m_generalizeTolerance > 0.0)) return result;
  Polyline25D chain;
  for (ContourLine& line : result.m_lines) {
    chain.m_vertices = std::move(line.m_vertices);
    // A ring is thinned as a chain from its first vertex round to it again.
    if (line.m_closed) chain.m_vertices.push_back(chain.m_vertices.front());
    GeneralizePolyline(chain, parameters.m_generalizeTolerance);
    // Douglas-Peucker keeps both ends of the chain, so the last vertex is still the repeated first
    // one. A ring of 4 vertices goes in as 5, and the repeat comes off again here.
    if (line.m_closed) chain.m_vertices.pop_back();
    line.m_vertices = std::move(chain.m_vertices);
  }
  return result;
}

ContourResult MakeContoursAside(const Mesh25D& mesh, const ContourParameters& parameters,
                                ProgressReporter& progress) {
  progress.SetStatusText(kTracingContoursStatus);
  FileProgress job(progress, kTracingContoursStatus);
  // The trace's counts on its own thread; handed on to the bar here.
  FileProgress relay;
  std::promise<ContourResult> traced;
  std::future<ContourResult> result = traced.get_future();
  // Declared after the relay and the promise its thread refers to, so it is destroyed before them.
  HelperThread tracer;
  const bool aside = tracer.Start([&] {
    try {
      traced.set_value(MakeContours(mesh, parameters, {&relay}));
    } catch (...) {
      traced.set_exception(std::current_exception());  // thrown again by get
    }
  });
  if (!aside) return MakeContours(mesh, parameters, {&job});
  // The window comes up at once and stays live while the count stands still too; its cancel
  // is heard at every look.
  constexpr std::chrono::milliseconds kReportEvery{50};
  do {
    relay.Forward({&job});
    progress.PumpMessages();
    if (progress.CancelRequested()) relay.Cancel();
  } while (result.wait_for(kReportEvery) != std::future_status::ready);
  // Counts that came in after the loop's last look would otherwise not reach the bar.
  relay.Forward({&job});
  return result.get();
}

std::string ManyContourVerticesQuestion(double interval, double vertices) {
  char text[256];
  std::snprintf(text, sizeof text,
                "Contours every %g m would have about %.1f million vertices: tracing them takes a while, "
                "and so does every redraw of the map.\n\nTrace them?",
                interval, vertices / 1e6);
  return text;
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
    // Once a write fails, ok short-circuits and the remaining contours are skipped.
    ok = ok && writer.WriteContour(line.m_vertices, line.m_level, closed,
                                   ContourLayerOf(line.m_levelIndex, parameters.m_indexEvery));
  }
  // Finish stands on the left so that it runs even after a failed write; an earlier failure still
  // keeps ok false.
  ok = writer.Finish() && ok;
  if (!ok) messages.emplace_back("Error writing file!");
  return messages;
}

}  // namespace varnelo
