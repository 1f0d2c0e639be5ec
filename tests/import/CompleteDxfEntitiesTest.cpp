// The complete reader on small drawings of one kind of entity each, every drawing read in
// three forms: R2000 as libraries write it, R12 (no subclass markers) with AutoCAD's
// right-aligned codes and CR LF, and with blanks and tabs around every line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/import/CompleteDxfDrawing.h"

namespace varnelo::testing {
namespace {

// The groups in `more` go between the AcDbPoint marker and the coordinates, so a 67 or an
// extrusion is met before the position. Handle 2A is the same in each point made here, yet a
// drawing that holds two of them is expected to give both.
Groups Point(const char* layer, const char* x, const char* y, const char* z, const Groups& more = {}) {
  return Groups{{0, "POINT"}, {5, "2A"}, {100, "AcDbEntity"}, {8, layer}, {100, "AcDbPoint"}} + more +
         Groups{{10, x}, {20, y}, {30, z}};
}

// Coordinates stay text so that a spelling such as "1.5E+02" reaches the reader unchanged. Leaving
// out z writes "0.0", not a missing group; null flags mean the vertex gets no group 70 at all.
struct V {
  const char* x;
  const char* y;
  const char* z = "0.0";
  const char* flags = nullptr;
};

Groups Vertex(const char* layer, const char* marker, const V& v) {
  Groups g{{0, "VERTEX"}, {100, "AcDbEntity"}, {8, layer}, {100, "AcDbVertex"},
           {100, marker}, {10, v.x},           {20, v.y},  {30, v.z}};
  if (v.flags != nullptr) g.push_back({70, v.flags});
  return g;
}

// A POLYLINE with its VERTEX entities and SEQEND; `more` goes into the header.
Groups Polyline(const char* layer, const char* flags, const char* elevation, const std::vector<V>& vertices,
                const Groups& more = {}) {
  // Bit 8 of group 70 makes a polyline 3D: "9" is 8 + 1, 3D and closed, and "12" is 8 + 4, 3D and
  // spline-fitted. The mesh flags "16" and "64" lack the bit and so get the 2D markers, which
  // leaves the flags as the sign of a mesh. Flags must start with a number, or std::stoi throws.
  const bool is3d = (std::stoi(flags) & 8) != 0;
  // X and Y of the header's point are placeholders; its Z, group 30, is the elevation of a 2D
  // polyline. With elevation "12.5", a vertex whose own Z is "99" is still expected at 12.5.
  Groups g = Groups{{0, "POLYLINE"}, {100, "AcDbEntity"},
                    {8, layer},      {100, is3d ? "AcDb3dPolyline" : "AcDb2dPolyline"},
                    {66, "1"},       {10, "0.0"},
                    {20, "0.0"},     {30, elevation},
                    {70, flags}} +
             more;
  for (const V& v : vertices) g = g + Vertex(layer, is3d ? "AcDb3dPolylineVertex" : "AcDb2dVertex", v);
  return g + Groups{{0, "SEQEND"}, {100, "AcDbEntity"}, {8, layer}};
}

// Only x and y of each V are written, since this entity has no Z per vertex; a case gives the
// elevation as group 38 in `more`. The vertices come last, so groups added to the result belong to
// the last vertex, as the bulge (42) does in one case.
Groups LwPolyline(const char* layer, const char* flags, const Groups& more, const std::vector<V>& vertices) {
  Groups g = Groups{{0, "LWPOLYLINE"},
                    {100, "AcDbEntity"},
                    {8, layer},
                    {100, "AcDbPolyline"},
                    {90, std::to_string(vertices.size())},
                    {70, flags},
                    {43, "0.0"}} +
             more;
  for (const V& v : vertices) g = g + Groups{{10, v.x}, {20, v.y}};
  return g;
}

Groups LineEntity(const char* layer, const V& a, const V& b, const Groups& more = {}) {
  return Groups{{0, "LINE"}, {100, "AcDbEntity"}, {8, layer}, {100, "AcDbLine"}} + more +
         Groups{{10, a.x}, {20, a.y}, {30, a.z}, {11, b.x}, {21, b.y}, {31, b.z}};
}

Groups Face(const char* layer, const std::vector<V>& corners) {
  Groups g{{0, "3DFACE"}, {100, "AcDbEntity"}, {8, layer}, {100, "AcDbFace"}};
  for (std::size_t k = 0; k < corners.size(); ++k) {
    // Corner k takes the codes 10 + k, 20 + k and 30 + k, so the third corner is 12, 22 and 32.
    // Three corners leave out 13, 23 and 33 altogether, which is another input than a fourth
    // corner equal to the third; both must read as a triangle. Give four corners at most, as a
    // 3DFACE has no codes for a fifth.
    const int i = static_cast<int>(k);
    g = g + Groups{{10 + i, corners[k].x}, {20 + i, corners[k].y}, {30 + i, corners[k].z}};
  }
  return g;
}

// By DXF's arbitrary axis rule this normal gives the X axis (-1, 0, 0) and the Y axis (0, 1, 0),
// so the plane point (1, 2) at elevation 5 lies at (-1, 2, -5) in the world. The normal (1, 0, 0)
// gives the axes (0, 1, 0) and (0, 0, 1), which takes (2, 3) at 5 to (5, 2, 3).
const Groups kDownwards{{210, "0.0"}, {220, "0.0"}, {230, "-1.0"}};

// Points and polylines are expected in separate lists, so a case fixes the file order within each
// list but not between a point and a line.
struct Case {
  const char* name;
  Groups entities;
  std::vector<Vector3> points;
  std::vector<Line> polylines;
  // Counts what was loaded, by kind in the order first met. Entities passed over leave no entry:
  // three entities, two of them in paper space, give just POINT 1.
  Kinds kinds;
  // A case that leaves this out demands a read without any warning.
  std::vector<std::string> warnings = {};
};

// Vertex flags are sums of bits, so a frame point is known by its bit 16 and not by the whole
// value: 48 is 32 + 16 and is dropped, 40 is 32 + 8 and stays. Mesh vertices carry 64, or 192 =
// 128 + 64, but their polyline's header already rules them out; meshes show up in the warnings,
// not in the kinds.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"POINT",
       Point("SPOTS", "500000.125", "5000000.5", "1.5E+02"),
       {{500000.125, 5000000.5, 150}},
       {},
       {{"POINT", 1}}},
      {"POINT without Z, signs and a bare fraction",
       Groups{{0, "POINT"}, {8, "A"}, {10, "+3"}, {20, "-.5"}},
       {{3, -0.5, 0}},
       {},
       {{"POINT", 1}}},
      {"3D POLYLINE: each vertex its own Z, closed",
       Polyline("KERB", "9", "0.0",
                {{"1", "2", "10.5", "32"}, {"3", "4", "11.25", "32"}, {"5", "6", "9", "32"}}),
       {},
       {{"KERB", true, {{1, 2, 10.5}, {3, 4, 11.25}, {5, 6, 9}}}},
       {{"POLYLINE", 1}}},
      {"2D POLYLINE: every vertex at the elevation (30)",
       Polyline("Contour 12.5", "0", "12.5", {{"1", "2", "0.0"}, {"3", "4", "99"}}),
       {},
       {{"Contour 12.5", false, {{1, 2, 12.5}, {3, 4, 12.5}}}},
       {{"POLYLINE", 1}}},
      {"LWPOLYLINE: closed, at its elevation (38), bulges ignored",
       LwPolyline("CONTOURS", "1", {{38, "40.5"}}, {{"1", "2"}, {"3", "4"}, {"5", "6"}}) +
           Groups{{42, "0.5"}},
       {},
       {{"CONTOURS", true, {{1, 2, 40.5}, {3, 4, 40.5}, {5, 6, 40.5}}}},
       {{"LWPOLYLINE", 1}}},
      {"LINE: an open polyline of its ends",
       LineEntity("EDGE", {"1", "2", "3"}, {"4", "5", "6"}),
       {},
       {{"EDGE", false, {{1, 2, 3}, {4, 5, 6}}}},
       {{"LINE", 1}}},
      {"3DFACE of 3 corners: the fourth repeats the third",
       Face("FACES", {{"0", "0", "1"}, {"10", "0", "2"}, {"0", "10", "3"}, {"0", "10", "3"}}),
       {},
       {{"FACES", true, {{0, 0, 1}, {10, 0, 2}, {0, 10, 3}}}},
       {{"3DFACE", 1}}},
      {"3DFACE of 4 corners",
       Face("FACES", {{"0", "0", "1"}, {"10", "0", "2"}, {"10", "10", "3"}, {"0", "10", "4"}}),
       {},
       {{"FACES", true, {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}}}},
       {{"3DFACE", 1}}},
      {"3DFACE without its fourth corner's groups",
       Face("FACES", {{"0", "0", "1"}, {"10", "0", "2"}, {"0", "10", "3"}}),
       {},
       {{"FACES", true, {{0, 0, 1}, {10, 0, 2}, {0, 10, 3}}}},
       {{"3DFACE", 1}}},
      {"paper space (67 = 1) is passed over",
       Point("P", "1", "1", "1", {{67, "1"}}) + LineEntity("P", {"1", "2"}, {"3", "4"}, {{67, "1"}}) +
           Point("M", "2", "2", "2", {{67, "0"}}),
       {{2, 2, 2}},
       {},
       {{"POINT", 1}}},
      {"OCS: LWPOLYLINE with extrusion (0, 0, -1) is mirrored",
       LwPolyline("L", "0", Groups{{38, "5"}} + kDownwards, {{"1", "2"}, {"3", "4"}}),
       {},
       {{"L", false, {{-1, 2, -5}, {-3, 4, -5}}}},
       {{"LWPOLYLINE", 1}}},
      {"OCS: 2D POLYLINE with extrusion (0, 0, -1) is mirrored",
       Polyline("L", "0", "5", {{"1", "2"}, {"3", "4"}}, kDownwards),
       {},
       {{"L", false, {{-1, 2, -5}, {-3, 4, -5}}}},
       {{"POLYLINE", 1}}},
      {"OCS: extrusion along X turns the plan upright",
       LwPolyline("L", "0", {{38, "5"}, {210, "1"}, {220, "0"}, {230, "0"}}, {{"2", "3"}}),
       {},
       {{"L", false, {{5, 2, 3}}}},
       {{"LWPOLYLINE", 1}}},
      {"OCS: 3D POLYLINE, LINE and POINT are in world coordinates whatever their extrusion",
       Polyline("L", "8", "0", {{"1", "2", "3", "32"}}, kDownwards) +
           LineEntity("L", {"1", "2", "3"}, {"4", "5", "6"}, kDownwards) +
           Point("L", "7", "8", "9", kDownwards),
       {{7, 8, 9}},
       {{"L", false, {{1, 2, 3}}}, {"L", false, {{1, 2, 3}, {4, 5, 6}}}},
       {{"POLYLINE", 1}, {"LINE", 1}, {"POINT", 1}}},
      {"spline frame points (vertex flag 16) are left out, 2D and 3D",
       Polyline("S", "4", "7",
                {{"0", "0", "0", "16"}, {"1", "1", "0", "8"}, {"2", "0", "0", "16"}, {"3", "1", "0", "8"}}) +
           Polyline("S3", "12", "0", {{"0", "0", "1", "48"}, {"1", "1", "2", "40"}, {"2", "2", "3", "48"}}),
       {},
       {{"S", false, {{1, 1, 7}, {3, 1, 7}}}, {"S3", false, {{1, 1, 2}}}},
       {{"POLYLINE", 2}}},
      {"polyface and polygon meshes are passed over",
       Polyline("MESH", "64", "0", {{"0", "0", "1", "192"}, {"1", "0", "1", "192"}, {"1", "1", "1", "192"}}) +
           Polyline("GRID", "16", "0", {{"0", "0", "1", "64"}, {"1", "0", "1", "64"}}) +
           Point("P", "1", "2", "3"),
       {{1, 2, 3}},
       {},
       {{"POINT", 1}},
       {"1 polyface mesh(es) passed over", "1 polygon mesh(es) passed over"}},
      {"a POLYLINE that another entity follows without SEQEND ends there",
       Groups{
           {0, "POLYLINE"}, {8, "K"}, {66, "1"}, {70, "8"}, {0, "VERTEX"}, {10, "1"}, {20, "2"}, {30, "3"}} +
           Point("P", "4", "5", "6"),
       {{4, 5, 6}},
       {{"K", false, {{1, 2, 3}}}},
       {{"POLYLINE", 1}, {"POINT", 1}}},
      {"kinds in the order first met, entities in file order, other kinds passed over",
       Point("P", "1", "0", "0") + LineEntity("A", {"1", "0"}, {"2", "0"}) +
           Groups{{0, "CIRCLE"}, {8, "C"}, {10, "0"}, {20, "0"}, {40, "5"}} + Point("P", "2", "0", "0") +
           Face("F", {{"0", "0"}, {"1", "0"}, {"0", "1"}}) + LineEntity("B", {"3", "0"}, {"4", "0"}),
       {{1, 0, 0}, {2, 0, 0}},
       {{"A", false, {{1, 0, 0}, {2, 0, 0}}},
        {"F", true, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"B", false, {{3, 0, 0}, {4, 0, 0}}}},
       {{"POINT", 2}, {"LINE", 2}, {"3DFACE", 1}}},
  };
  return cases;
}

// The expected result is the same in all three forms. Without the 100 groups, a 2D and a 3D
// polyline differ only in their flags, so a reader that relied on the markers would fail in the
// second form.
TEST(CompleteDxfEntities, EachKindInEachForm) {
  struct Form {
    const char* name;
    LineForm lines;
    bool markers;
  };
  const Form forms[] = {{"R2000", LineForm::kPlain, true},
                        {"R12 without subclass markers, CR LF, aligned codes", LineForm::kAligned, false},
                        {"blanks and tabs around codes and values", LineForm::kBlanks, true}};
  for (const Case& c : Cases()) {
    for (const Form& form : forms) {
      SCOPED_TRACE(std::string(c.name) + " / " + form.name);
      const Loaded loaded = ReadText(Text(Drawing(c.entities), form.lines, form.markers));
      // A drawing that fails to read ends the whole test here, and later cases do not run. The
      // comparisons below let the loop go on after a mismatch, with the trace naming case and
      // form.
      ASSERT_TRUE(loaded.outcome.ok) << loaded.outcome.message;
      EXPECT_EQ(loaded.points, c.points);
      EXPECT_EQ(loaded.polylines, c.polylines);
      EXPECT_EQ(loaded.kinds, c.kinds);
      EXPECT_EQ(loaded.warnings, c.warnings);
    }
  }
}

// Only ENTITIES is read: what looks like entities in other sections (or in a block nobody
// inserts) gives nothing, and a drawing without any gives nothing without an error.
TEST(CompleteDxfEntities, OnlyModelSpaceIsRead) {
  // Its coordinates differ from those of the one real point, so a stray read shows in the values
  // as well as in the number of points.
  const Groups lookalike = Point("P", "1", "2", "3");
  const Groups drawing =
      Section("TABLES", lookalike) + Section("BLOCKS", Block("UNUSED", "0", "0", "0", lookalike)) +
      Section("ENTITIES", Point("P", "4", "5", "6")) + Section("OBJECTS", lookalike) + Groups{{0, "EOF"}};
  const Loaded loaded = ReadText(Text(drawing));
  ASSERT_TRUE(loaded.outcome.ok) << loaded.outcome.message;
  EXPECT_EQ(loaded.points, (std::vector<Vector3>{{4, 5, 6}}));

  // An empty file, a lone EOF and a section with no EOF after it: the end of the data is accepted
  // wherever a group could start.
  for (const std::string& empty : {std::string(), std::string("0\nEOF\n"), Text(Section("HEADER", {}))}) {
    const Loaded nothing = ReadText(empty);
    EXPECT_TRUE(nothing.outcome.ok) << nothing.outcome.message;
    EXPECT_TRUE(nothing.points.empty() && nothing.polylines.empty() && nothing.kinds.empty());
  }
}

}  // namespace
}  // namespace varnelo::testing
