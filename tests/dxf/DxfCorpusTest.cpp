// The reader over DXF files written by real CAD programs and libraries. The expected counts
// come from the corpus survey (README.md / manifest.json beside the files): POINTs anywhere
// (the point pass does not skip block definitions), LWPOLYLINEs and 2D POLYLINEs outside
// block definitions, and nothing from files without subclass markers.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "dxf/DxfParser.h"
#include "tests/common/DxfCorpus.h"

namespace varnelo {
namespace {

struct CorpusCase {
  const char* file;
  std::size_t points;
  std::size_t polylines;
  bool pointsOk;
  const char* why;
};

const CorpusCase kCorpus[] = {
    {"librecad-data--library-plan-vegetation-v1.dxf", 0, 0, true, "LWPOLYLINEs only in blocks"},
    {"librecad-data--library-plan-vegetation-v19.dxf", 0, 0, true, "LWPOLYLINEs only in blocks"},
    {"librecad-data--library-plan-vegetation-v32.dxf", 0, 5, true, "5 in ENTITIES, 2 in blocks skipped"},
    {"librecad-data--library-elektro-power-pe25.dxf", 0, 16, true, "16 LWPOLYLINEs"},
    {"librecad-data--library-plan-air_water-wt17.dxf", 0, 5, true, "5 LWPOLYLINEs"},
    // dxfrw writes 2D points without a Z group: the "30" must follow the Y value, so the
    // point pass stops with an error at the first point.
    {"librecad-data--library-elektro-connector-c15.dxf", 0, 0, false, "POINT without group 30"},
    {"librecad-data--library-elektro-transistor-vt31.dxf", 0, 0, false, "POINT without group 30"},
    {"librecad-data--library-elektro-connector-c4.dxf", 12, 0, true, "12 POINTs"},
    {"librecad-data--library-plan-air_water-aw21.dxf", 0, 0, true, "SPLINEs are passed over"},
    {"librecad-data--library-plan-architect-Complete-Lib-V.dxf", 0, 9, true, "9 LWPOLYLINEs"},
    {"librecad-data--library-sheets-A0H.dxf", 0, 0, true, "LINEs only"},
    {"librecad-data--patterns-misc03.dxf", 2, 0, true, "2 POINTs"},
    {"librecad-data--patterns-square.dxf", 0, 0, true, "no subclass markers"},
    {"z88-data--b16step5.dxf", 80, 0, true, "80 POINTs"},
    {"z88-data--b5_x.dxf", 32, 0, true, "32 POINTs"},
    {"z88-data--b10_n.dxf", 0, 0, true, "R12: 44 POINTs but no subclass markers"},
    {"freecad-common--Mod-Drawing-Templates-A3_Landscape.dxf", 0, 65, true, "65 LWPOLYLINEs"},
    // The CLASSES section names the class AcDbPolyline (group 2): the token scanner takes it
    // for a lightweight polyline and reads one from the header groups that follow.
    {"freecad-common--Mod-OpenSCAD-OpenSCADTest-data-Square.dxf", 0, 1, true, "class name AcDbPolyline"},
    {"openscad-testing-data--testdata-dxf-lwpolyline.dxf", 0, 1, true, "one LWPOLYLINE"},
    {"openscad-testing-data--testdata-dxf-lwpolyline-closed.dxf", 0, 1, true, "one closed LWPOLYLINE"},
    {"openscad-testing-data--testdata-dxf-transform-insert.dxf", 0, 0, true, "LINEs in blocks"},
    {"openscad-testing-data--testdata-scad-misc-dim-all.dxf", 0, 0, true, "DIMENSIONs"},
    {"openscad-testing-data--testdata-dxf-nothing-decimal-comma-separated.dxf", 0, 0, true,
     "malformed, no markers"},
    {"assimp-testmodels--models-DXF-issue_2229.dxf", 0, 0, true, "polyface meshes are passed over"},
    {"dxsamples--util-dxf-balloon.dxf", 0, 0, true, "R12: 2D POLYLINE without subclass markers"},
};

struct Loaded {
  PointList points;
  PolylineList polylines;
  bool pointsOk = false;
  bool polylinesOk = false;
  std::string errorText;
};

Loaded Load(const std::string& path, std::size_t bufferSize) {
  Loaded loaded;
  DxfParser parser(path, bufferSize);
  EXPECT_TRUE(parser.IsOpen()) << path;
  loaded.pointsOk = parser.ReadPoints(loaded.points);
  loaded.polylinesOk = parser.ReadPolylines(loaded.polylines);
  loaded.errorText = parser.m_errorText;
  return loaded;
}

// The drawings live beside the repository (or where VARNELO_CORPUS_DIR in the environment
// says); a clone without them skips these tests.
using DxfCorpus = testing::DxfCorpusTest;
using testing::DxfCorpusDir;
using testing::DxfCorpusPath;

TEST_F(DxfCorpus, CountsMatchTheSurvey) {
  for (const CorpusCase& c : kCorpus) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.why);
    const Loaded loaded = Load(DxfCorpusPath(c.file), DxfParser::kDefaultBufferSize);
    EXPECT_EQ(loaded.points.size(), c.points);
    EXPECT_EQ(loaded.polylines.size(), c.polylines);
    EXPECT_EQ(loaded.pointsOk, c.pointsOk);
    EXPECT_TRUE(loaded.polylinesOk);
    EXPECT_EQ(loaded.errorText, c.pointsOk ? "" : "\nError reading point vertex!");
  }
}

TEST_F(DxfCorpus, KnownValues) {
  // openscad lwpolyline.dxf: an open LWPOLYLINE of three vertices on layer 0.
  const Loaded open = Load(DxfCorpusPath("openscad-testing-data--testdata-dxf-lwpolyline.dxf"), 4096);
  ASSERT_EQ(open.polylines.size(), 1u);
  EXPECT_EQ(open.polylines[0]->m_layer, "0");
  EXPECT_EQ(open.polylines[0]->m_vertices.size(), 3u);
  // b5_x.dxf: points with a non-zero Z.
  const Loaded z88 = Load(DxfCorpusPath("z88-data--b5_x.dxf"), 4096);
  ASSERT_EQ(z88.points.size(), 32u);
  bool anyNonZeroZ = false;
  for (const auto& p : z88.points) anyNonZeroZ = anyNonZeroZ || p->z != 0.0;
  EXPECT_TRUE(anyNonZeroZ);
}

// Every file of the folder, listed in the table or not: nothing crashes, nothing read is
// NaN or infinite, and a buffer of a few bytes reads exactly what the default buffer reads.
TEST_F(DxfCorpus, EveryFileReadsTheSameWithATinyBuffer) {
  std::set<std::string> listed;
  for (const CorpusCase& c : kCorpus) listed.insert(c.file);
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(DxfCorpusDir())) {
    if (entry.path().extension() != ".dxf") continue;
    ++files;
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    EXPECT_TRUE(listed.contains(entry.path().filename().string())) << "file not in the table";
    const Loaded big = Load(path, DxfParser::kDefaultBufferSize);
    const Loaded tiny = Load(path, 13);
    EXPECT_EQ(big.pointsOk, tiny.pointsOk);
    EXPECT_EQ(big.polylinesOk, tiny.polylinesOk);
    EXPECT_EQ(big.errorText, tiny.errorText);
    ASSERT_EQ(big.points.size(), tiny.points.size());
    for (std::size_t i = 0; i < big.points.size(); ++i) {
      const Point25D& a = *big.points[i];
      const Point25D& b = *tiny.points[i];
      EXPECT_TRUE(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z));
      EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "point " << i;
    }
    ASSERT_EQ(big.polylines.size(), tiny.polylines.size());
    for (std::size_t i = 0; i < big.polylines.size(); ++i) {
      EXPECT_EQ(big.polylines[i]->m_layer, tiny.polylines[i]->m_layer);
      ASSERT_EQ(big.polylines[i]->m_vertices.size(), tiny.polylines[i]->m_vertices.size());
      for (std::size_t k = 0; k < big.polylines[i]->m_vertices.size(); ++k) {
        const Vector3& a = big.polylines[i]->m_vertices[k];
        const Vector3& b = tiny.polylines[i]->m_vertices[k];
        EXPECT_TRUE(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z));
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "polyline " << i << " vertex " << k;
      }
    }
  }
  EXPECT_EQ(files, std::size(kCorpus));
}

}  // namespace
}  // namespace varnelo
