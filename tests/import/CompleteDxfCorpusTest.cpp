// The complete reader over DXF files written by real CAD programs and libraries: every one
// loads (or fails with a message naming its line), and reads at least what the plain reader
// reads of it. Expected counts of a few come from the corpus survey (README.md beside the
// files): entities of ENTITIES plus those their INSERTs place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "dxf/DxfParser.h"
#include "tests/common/DxfCorpus.h"
#include "tests/import/CompleteDxfDrawing.h"

namespace varnelo::testing {
namespace {

using CompleteDxfCorpus = DxfCorpusTest;

Loaded Read(const std::string& path) {
  ImportedData data;
  const ImportOutcome outcome = ReadCompleteDxf(path, data);
  return Values(outcome, data);
}

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST_F(CompleteDxfCorpus, EveryFileLoadsAtLeastWhatThePlainReaderReads) {
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(DxfCorpusDir())) {
    if (entry.path().extension() != ".dxf") continue;
    ++files;
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    const Loaded loaded = Read(path);
    if (!loaded.outcome.ok) {
      // Only a drawing that is not one may fail, and then with the line at fault.
      EXPECT_EQ(loaded.outcome.message.rfind("line ", 0), 0u) << loaded.outcome.message;
      continue;
    }
    for (const Vector3& p : loaded.points) EXPECT_TRUE(Finite(p));
    for (const Line& line : loaded.polylines) {
      for (const Vector3& v : line.vertices) EXPECT_TRUE(Finite(v));
    }

    DxfParser plain(path);
    PointList points;
    PolylineList polylines;
    const bool pointsOk = plain.ReadPoints(points);
    plain.ReadPolylines(polylines);
    EXPECT_GE(loaded.polylines.size(), polylines.size());
    if (!pointsOk) continue;
    // Every point the plain reader takes is among the complete reader's, at the same place.
    std::vector<Vector3> remaining = loaded.points;
    for (const auto& p : points) {
      const Vector3 v{p->x, p->y, p->z};
      const auto found = std::find(remaining.begin(), remaining.end(), v);
      ASSERT_NE(found, remaining.end()) << "plain reader's point " << v << " missing";
      remaining.erase(found);
    }
  }
  EXPECT_GT(files, 0u);
}

TEST_F(CompleteDxfCorpus, KnownCounts) {
  struct Case {
    const char* file;
    std::size_t points;
    std::size_t polylines;
    Kinds kinds;
    const char* why;
  };
  const Case cases[] = {
      {"z88-data--b10_n.dxf", 44, 60, {{"POINT", 44}, {"LINE", 60}}, "R12 without subclass markers"},
      {"librecad-data--library-sheets-A0H.dxf",
       0,
       4075,
       {{"LINE", 4075}, {"INSERT", 3}},
       "4053 LINEs and 3 INSERTs of blocks with 22 LINEs"},
      {"librecad-data--library-elektro-transistor-vt31.dxf",
       3,
       5,
       {{"INSERT", 1}, {"LINE", 5}, {"POINT", 3}},
       "one INSERT places the block's 5 LINEs and 3 POINTs"},
      {"openscad-testing-data--testdata-dxf-transform-insert.dxf",
       0,
       60,
       {{"LINE", 60}, {"INSERT", 6}},
       "18 LINEs and 6 INSERTs placing 42"},
      {"assimp-testmodels--models-DXF-issue_2229.dxf", 0, 0, {}, "polyface meshes only"},
      {"freecad-common--Mod-OpenSCAD-OpenSCADTest-data-Square.dxf",
       0,
       4,
       {{"LINE", 4}},
       "the class name AcDbPolyline in CLASSES is no polyline"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.why);
    const Loaded loaded = Read(DxfCorpusPath(c.file));
    ASSERT_TRUE(loaded.outcome.ok) << loaded.outcome.message;
    EXPECT_EQ(loaded.points.size(), c.points);
    EXPECT_EQ(loaded.polylines.size(), c.polylines);
    EXPECT_EQ(loaded.kinds, c.kinds);
  }

  // An R12 2D POLYLINE (closed) between two polygon meshes: its vertices at its elevation.
  const Loaded balloon = Read(DxfCorpusPath("dxsamples--util-dxf-balloon.dxf"));
  ASSERT_TRUE(balloon.outcome.ok) << balloon.outcome.message;
  ASSERT_EQ(balloon.polylines.size(), 1u);
  EXPECT_TRUE(balloon.polylines[0].closed);
  EXPECT_EQ(balloon.polylines[0].layer, "0");
  EXPECT_GT(balloon.polylines[0].vertices.size(), 2u);
  for (const Vector3& v : balloon.polylines[0].vertices) EXPECT_EQ(v.z, 2.67236);
  EXPECT_EQ(balloon.warnings, std::vector<std::string>{"2 polygon mesh(es) passed over"});
}

}  // namespace
}  // namespace varnelo::testing
