#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "import/CompleteDxf.h"
#include "tests/common/ScratchFolder.h"

// Small drawings for the complete reader's tests, written as group code / value pairs, and
// what the reader made of them as plain values.
namespace varnelo::testing {

// Groups of one or more entities as a CAD program of R2000 writes them, subclass markers
// (group 100) included. R12 drops the markers.
using Groups = std::vector<std::pair<int, std::string>>;

inline Groups operator+(Groups a, const Groups& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// How the lines are written: as most libraries do, or as AutoCAD does (codes right-aligned
// to three places, CR LF), or with blanks and tabs around codes and values.
enum class LineForm { kPlain, kAligned, kBlanks };

inline std::string Text(const Groups& groups, LineForm form = LineForm::kPlain, bool markers = true) {
  std::string text;
  char code[16];
  for (const auto& [c, value] : groups) {
    if (!markers && c == 100) continue;
    switch (form) {
      case LineForm::kPlain:
        std::snprintf(code, sizeof code, "%d", c);
        text += code + std::string("\n") + value + "\n";
        break;
      case LineForm::kAligned:
        std::snprintf(code, sizeof code, "%3d", c);
        text += code + std::string("\r\n") + value + "\r\n";
        break;
      case LineForm::kBlanks:
        std::snprintf(code, sizeof code, " \t%d ", c);
        text += code + std::string("\n  ") + value + " \t\r\n";
        break;
    }
  }
  return text;
}

inline Groups Section(const char* name, const Groups& content) {
  return Groups{{0, "SECTION"}, {2, name}} + content + Groups{{0, "ENDSEC"}};
}

// A whole drawing: a header, the blocks (when there are any) and the entities.
inline Groups Drawing(const Groups& entities, const Groups& blocks = {}) {
  Groups drawing =
      Section("HEADER", {{9, "$ACADVER"}, {1, "AC1015"}, {9, "$EXTMIN"}, {10, "0.0"}, {20, "0.0"}});
  if (!blocks.empty()) drawing = drawing + Section("BLOCKS", blocks);
  return drawing + Section("ENTITIES", entities) + Groups{{0, "EOF"}};
}

inline Groups Block(const char* name, const char* x, const char* y, const char* z, const Groups& content) {
  return Groups{{0, "BLOCK"},
                {5, "20"},
                {100, "AcDbEntity"},
                {8, "0"},
                {100, "AcDbBlockBegin"},
                {2, name},
                {70, "0"},
                {10, x},
                {20, y},
                {30, z},
                {3, name}} +
         content + Groups{{0, "ENDBLK"}, {5, "21"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockEnd"}};
}

// An INSERT with the groups given after its name, on layer.
inline Groups Insert(const char* layer, const char* block, const Groups& groups) {
  return Groups{{0, "INSERT"}, {100, "AcDbEntity"}, {8, layer}, {100, "AcDbBlockReference"}, {2, block}} +
         groups;
}

struct Line {
  std::string layer;
  bool closed = false;
  std::vector<Vector3> vertices;
};

}  // namespace varnelo::testing

namespace varnelo {

// Exact: the reader's coordinates are compared with the values the texts stand for.
inline bool operator==(const Vector3& a, const Vector3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline std::ostream& operator<<(std::ostream& out, const Vector3& v) {
  return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

}  // namespace varnelo

namespace varnelo::testing {

inline bool operator==(const Line& a, const Line& b) {
  return a.layer == b.layer && a.closed == b.closed && a.vertices == b.vertices;
}
inline std::ostream& operator<<(std::ostream& out, const Line& line) {
  out << "{\"" << line.layer << "\"" << (line.closed ? " closed" : "") << ":";
  for (const Vector3& v : line.vertices) out << " " << v;
  return out << "}";
}

using Kinds = std::vector<std::pair<std::string, std::uint64_t>>;

// What one read gave, as plain values.
struct Loaded {
  ImportOutcome outcome;
  std::vector<Vector3> points;
  std::vector<Line> polylines;
  Kinds kinds;
  std::vector<std::string> warnings;
};

inline Loaded Values(const ImportOutcome& outcome, const ImportedData& data) {
  Loaded loaded;
  loaded.outcome = outcome;
  for (const auto& p : data.points) loaded.points.push_back({p->x, p->y, p->z});
  for (const auto& p : data.polylines) loaded.polylines.push_back({p->m_layer, p->m_closed, p->m_vertices});
  loaded.kinds = data.report.kinds;
  loaded.warnings = data.report.warnings;
  return loaded;
}

inline Loaded ReadText(const std::string& text, const PlacementLimits& limits = {}) {
  ScratchFolder folder;
  ImportedData data;
  const ImportOutcome outcome = ReadCompleteDxf(folder.Write("drawing.dxf", text), data, {}, limits);
  return Values(outcome, data);
}

}  // namespace varnelo::testing
