// Both reader passes on arbitrary bytes. The bytes are the whole file; the buffer size is
// picked from the length so that tokens and numbers straddle buffer boundaries everywhere.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dxf/DxfParser.h"
#include "fuzz/FuzzScratch.h"

using varnelo::fuzz::Check;
using varnelo::fuzz::Finite;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = varnelo::fuzz::ScratchPath();
  if (!varnelo::fuzz::WriteScratch(path, data, size)) return 0;
  static constexpr std::size_t kBufferSizes[] = {1, 2,  3,    5,
                                                 8, 64, 4096, varnelo::DxfParser::kDefaultBufferSize};
  const std::size_t bufferSize = kBufferSizes[size % std::size(kBufferSizes)];

  varnelo::DxfParser parser(path, bufferSize);
  Check(parser.IsOpen(), "scratch file not opened");
  varnelo::PointList points;
  varnelo::PolylineList polylines;
  const bool pointsOk = parser.ReadPoints(points);
  parser.ReadPolylines(polylines);
  Check(pointsOk || !parser.m_errorText.empty(), "failed point pass without a message");

  for (const auto& p : points) Check(Finite(p->x, p->y, p->z), "non-finite point coordinate");
  std::size_t vertices = 0;
  for (const auto& line : polylines) {
    for (const auto& v : line->m_vertices) Check(Finite(v.x, v.y, v.z), "non-finite polyline vertex");
    vertices += line->m_vertices.size();
  }
  // Every object needs at least its marker and coordinate tokens in the file.
  Check(points.size() * 8 <= size + 8, "more points than the file can hold");
  Check(vertices <= size, "more polyline vertices than the file can hold");

  // A second pass of each kind reads the same again.
  varnelo::PointList again;
  parser.ReadPoints(again);
  Check(again.size() == points.size(), "second point pass differs");
  return 0;
}
