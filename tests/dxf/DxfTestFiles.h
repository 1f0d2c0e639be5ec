/*
 * Builds DXF text in memory, one string fragment per entity, from groups of a code line and a
 * value line. Fragments are joined with plain +, may be nested in a block, and go last through
 * Entities, which adds the section frame and the end of file. Values pass through as the text
 * given, with no parsing or checking, so a caller controls the exact spelling of a number.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/common/ScratchFolder.h"

// Small DXF fixtures written as group code / value lines, and a temporary folder to hold them.
namespace varnelo::testdxf {

// The folder the fixtures are written to, under the name its older callers use.
using TempDir = varnelo::testing::ScratchFolder;

// One group: the code line and the value line.
inline std::string G(std::string_view code, std::string_view value) {
  // G("8", "0") gives "8\n0\n"; without the closing newline the next fragment's code would run
  // into this value.
  std::string s(code);
  s += '\n';
  s += value;
  s += '\n';
  return s;
}

inline std::string Point(const char* x, const char* y, const char* z, const char* layer = "0") {
  return G("0", "POINT") + G("100", "AcDbEntity") + G("8", layer) + G("100", "AcDbPoint") + G("10", x) +
         G("20", y) + G("30", z);
}

struct XY {
  const char* x;
  const char* y;
};

// Vertices carry only X and Y, so height can come only from group 38, which a null elevation
// leaves out entirely.
inline std::string LwPolyline(const char* layer, const std::vector<XY>& vertices,
                              const char* elevation = nullptr, const char* flags = "0") {
  std::string s = G("0", "LWPOLYLINE") + G("100", "AcDbEntity") + G("8", layer) + G("100", "AcDbPolyline") +
                  G("90", std::to_string(vertices.size())) + G("70", flags) + G("43", "0.0");
  if (elevation != nullptr) s += G("38", elevation);
  for (const XY& v : vertices) s += G("10", v.x) + G("20", v.y);
  return s;
}

struct Vertex2d {
  const char* x;
  const char* y;
  const char* flags = nullptr;  // group 70 of the VERTEX, none when null
};

inline std::string Polyline2dHeader(const char* layer, const char* elevation, const char* flags) {
  return G("0", "POLYLINE") + G("100", "AcDbEntity") + G("8", layer) + G("100", "AcDb2dPolyline") +
         G("66", "1") + G("10", "0.0") + G("20", "0.0") + G("30", elevation) + G("70", flags);
}

// Z is fixed at 0.0 here; the polyline's height stands in group 30 of its header.
inline std::string Vertex(const char* layer, const Vertex2d& v) {
  std::string s = G("0", "VERTEX") + G("100", "AcDbEntity") + G("8", layer) + G("100", "AcDbVertex") +
                  G("100", "AcDb2dVertex") + G("10", v.x) + G("20", v.y) + G("30", "0.0");
  if (v.flags != nullptr) s += G("70", v.flags);
  return s;
}

inline std::string SeqEnd(const char* layer) {
  return G("0", "SEQEND") + G("100", "AcDbEntity") + G("8", layer);
}

// An empty vertex list still gives a header followed directly by SEQEND.
inline std::string Polyline2d(const char* layer, const char* elevation, const char* flags,
                              const std::vector<Vertex2d>& vertices) {
  std::string s = Polyline2dHeader(layer, elevation, flags);
  for (const Vertex2d& v : vertices) s += Vertex(layer, v);
  return s + SeqEnd(layer);
}

inline std::string Block(const std::string& content) {
  return G("0", "BLOCK") + G("100", "AcDbEntity") + G("8", "0") + G("100", "AcDbBlockBegin") +
         G("2", "MARK") + content + G("0", "ENDBLK") + G("100", "AcDbEntity") + G("8", "0") +
         G("100", "AcDbBlockEnd");
}

// Must be the outermost call, since text appended to its result lands after EOF.
inline std::string Entities(const std::string& content) {
  return G("0", "SECTION") + G("2", "ENTITIES") + content + G("0", "ENDSEC") + G("0", "EOF");
}

}  // namespace varnelo::testdxf
