#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/InputData.h"
#include "geometry/Mesh25D.h"
#include "processing/Contours.h"
#include "support/FileProgress.h"
#include "support/ProgressReporter.h"
#include "support/StatusTexts.h"

namespace varnelo {

// What a contour run needs beyond the TIN: the levels, which of them are index contours and
// how far the lines are thinned.
struct ContourParameters {
  ContourRequest m_levels;
  std::int64_t m_indexEvery = 0;       // every K-th level (i a multiple of K) on the index layer; 0: none
  double m_generalizeTolerance = 0.0;  // Douglas-Peucker tolerance; 0 keeps every vertex
};

inline constexpr const char* kContourLayer = "CONTOURS";
inline constexpr const char* kNoTinForContoursMessage = "No TIN to trace contours on: Create one first.";
inline constexpr const char* kIndexContourLayer = "CONTOURS_INDEX";

// The layer of the contours of level i.
const char* ContourLayerOf(std::int64_t levelIndex, std::int64_t indexEvery);

// The contours of a finished TIN, thinned when a tolerance is set. A closed line is thinned
// as a ring: its closing side counts like every other. progress, when given, follows the
// trace and can stop it (TraceContours); a stopped trace is not thinned.
ContourResult MakeContours(const Mesh25D& mesh, const ContourParameters& parameters,
                           FileProgress::Part progress = {});

// MakeContours on a thread of its own while this one shows the trace on the reporter's bar
// and lets the user interface catch up; the reporter's cancel stops the trace (the result is
// then marked cancelled). Where no thread can be had, the trace runs here and reports as it
// goes. The mesh must stay as it is until it returns.
ContourResult MakeContoursAside(const Mesh25D& mesh, const ContourParameters& parameters,
                                ProgressReporter& progress);

// Above about this many contour vertices the user is asked first: a trace of them takes
// seconds, and so does every redraw of the map that shows them.
inline constexpr double kManyContourVertices = 1e6;

// The question before such a trace: "Contours every 0.01 m would have about 2.5 million
// vertices: ...".
std::string ManyContourVerticesQuestion(double interval, double vertices);

// The contours as polylines to draw, in the layers they are saved in: a closed one ends with
// its first vertex again, so that a line drawing closes it.
PolylineList ContourDrawing(const ContourResult& contours, std::int64_t indexEvery);

// Writes the contours to a DXF file, one LWPOLYLINE each. Returns the save's messages
// ("Error opening file!", "Error writing file!"), empty on success; a failed save leaves an
// existing file as it was.
std::vector<std::string> SaveContours(const ContourResult& contours, const ContourParameters& parameters,
                                      const std::string& path);

}  // namespace varnelo
