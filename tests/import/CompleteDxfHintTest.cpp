// The scan that tells the load report whether a drawing holds model-space entities that only
// the complete reader takes.
#include "import/CompleteDxfHint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/import/CompleteDxfDrawing.h"

namespace varnelo::testing {
namespace {

const Groups kPoint{{0, "POINT"}, {100, "AcDbEntity"}, {8, "P"}, {100, "AcDbPoint"},
                    {10, "1"},    {20, "2"},           {30, "3"}};
const Groups kLwPolyline{{0, "LWPOLYLINE"}, {100, "AcDbEntity"}, {8, "C"},  {100, "AcDbPolyline"},
                         {90, "1"},         {70, "0"},           {10, "1"}, {20, "2"}};
const Groups kLine{{0, "LINE"}, {100, "AcDbEntity"}, {8, "L"}, {100, "AcDbLine"}, {10, "0"}, {11, "1"}};
const Groups kFace{{0, "3DFACE"}, {100, "AcDbEntity"}, {8, "F"}, {100, "AcDbFace"}, {10, "0"}};
const Groups kInsert{{0, "INSERT"}, {100, "AcDbEntity"}, {8, "I"}, {100, "AcDbBlockReference"}, {2, "B"}};
const Groups kSeqEnd{{0, "SEQEND"}, {100, "AcDbEntity"}, {8, "K"}};

// The header says AcDb3dPolyline whatever the flags are, so the scan has to go by group 70: "1"
// counts as 2D, "8" and "9" as 3D, "16" and "64" as meshes.
Groups Polyline(const char* flags) {
  const Groups vertex{{0, "VERTEX"},       {100, "AcDbEntity"}, {8, "K"},
                      {100, "AcDbVertex"}, {10, "1"},           {70, "32"}};
  return Groups{{0, "POLYLINE"},         {100, "AcDbEntity"}, {8, "K"},
                {100, "AcDb3dPolyline"}, {66, "1"},           {70, flags}} +
         vertex + vertex + kSeqEnd;
}

// Works on its own copy, so the shared constants stay as they are. The 67 goes right behind the
// leading group 0, which has to stay first because it starts the entity; an empty list is not
// allowed.
Groups InPaperSpace(Groups entity) {
  entity.insert(entity.begin() + 1, {67, "1"});
  return entity;
}

TEST(CompleteDxfHint, CountsWhatOnlyTheCompleteReaderTakes) {
  struct Case {
    const char* name;
    std::string text;
    // The numbers stand for 3D polylines, faces, lines, inserts and entities without markers, in
    // that order. Two R12 points and a 2D polyline give 3 in the last place: the VERTEX and SEQEND
    // entities add nothing. An R12 3D polyline counts once, as 3D.
    CompleteReaderHint expected;
    // Lists just the counts above zero, in the same order as the fields.
    std::vector<std::pair<std::string, std::uint64_t>> kinds;
  };
  const Case cases[] = {
      {"points and lightweight polylines with markers: nothing",
       Text(Drawing(kPoint + kLwPolyline + kPoint)),
       {},
       {}},
      {"2D POLYLINE with markers: nothing", Text(Drawing(Polyline("1"))), {}, {}},
      {"R12: entities without markers",
       Text(Drawing(kPoint + Polyline("0") + kPoint), LineForm::kAligned, false),
       {0, 0, 0, 0, 3},
       {{"R12 entity without subclass markers", 3}}},
      {"3D polylines, faces, lines and inserts",
       Text(Drawing(Polyline("8") + kFace + kFace + kLine + kInsert + Polyline("9"))),
       {2, 2, 1, 1, 0},
       {{"3D POLYLINE", 2}, {"3DFACE", 2}, {"LINE", 1}, {"INSERT", 1}}},
      {"R12 3D polyline: counted as 3D",
       Text(Drawing(Polyline("8")), LineForm::kPlain, false),
       {1, 0, 0, 0, 0},
       {{"3D POLYLINE", 1}}},
      {"meshes, paper space and blocks are not counted",
       Text(Drawing(Polyline("64") + Polyline("16") + InPaperSpace(kLine) + InPaperSpace(kPoint),
                    Block("B", "0", "0", "0", kLine + kFace))),
       {},
       {}},
      {"a drawing that stops being one counts what came before",
       Text(Groups{{0, "SECTION"}, {2, "ENTITIES"}} + kLine) + "garbage\nline\n" + Text(kLine),
       {0, 0, 1, 0, 0},
       {{"LINE", 1}}},
  };
  ScratchFolder folder;
  // In the last case the same line entity stands before and after the garbage, and a count of 1
  // shows that the scan stopped there and kept what it had.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CompleteReaderHint hint = FindEntitiesForCompleteReader(folder.Write("hint.dxf", c.text));
    EXPECT_EQ(hint.polylines3d, c.expected.polylines3d);
    EXPECT_EQ(hint.faces, c.expected.faces);
    EXPECT_EQ(hint.lines, c.expected.lines);
    EXPECT_EQ(hint.inserts, c.expected.inserts);
    EXPECT_EQ(hint.withoutMarkers, c.expected.withoutMarkers);
    // Any() must agree with the list: true exactly when at least one kind is expected.
    EXPECT_EQ(hint.Any(), !c.kinds.empty());
    EXPECT_EQ(hint.Kinds(), c.kinds);
  }
  // A file that is not there gives an empty hint, not an error.
  EXPECT_FALSE(FindEntitiesForCompleteReader(folder / "missing.dxf").Any());
}

}  // namespace
}  // namespace varnelo::testing
