// Our own TIN output read back: its 3DFACEs (layer FACES) become closed polylines of their
// three corners, its closed 3D POLYLINEs (TROKUTI) the same, its DNO points (written without
// subclass markers) come back, all with the coordinates of their six-decimal texts; and a
// TIN built on those points with the FACES layer as breaklines has the faces of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/NumberText.h"
#include "support/ProgressReporter.h"
#include "tests/import/CompleteDxfDrawing.h"
#include "workspace/CreateAction.h"
#include "workspace/SaveActions.h"
#include "workspace/Workspace.h"

namespace varnelo::testing {
namespace {

// The value a coordinate has once written with six decimals and read back.
double AsWritten(double v) {
  char text[kFixed6MaxChars + 1];
  *AppendFixed6(text, v) = '\0';
  return std::strtod(text, nullptr);
}

Vector3 AsWritten(const Vertex25D& v) {
  return {AsWritten(v.x), AsWritten(v.y), AsWritten(v.z)};
}

// Random survey points and a kerb across them, a breakline, so that some faces of the TIN
// are not the Delaunay ones.
void LoadSurveyWithKerb(Workspace& ws) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> along(0.0, 500.0);
  for (int i = 0; i < 400; ++i) {
    ws.m_points.push_back(std::make_unique<Point25D>(
        Point25D{500000.0 + along(random), 5000000.0 + along(random), along(random) / 7.0}));
  }
  auto kerb = std::make_unique<Polyline25D>();
  for (int i = 0; i < 12; ++i) kerb->AppendVertex({500020.0 + 40.0 * i, 5000013.0 + 35.5 * i, 20.0 + i});
  kerb->m_layer = "Kerb";
  ws.m_polylines.push_back(std::move(kerb));
  ws.m_breaklineLayers = {"Kerb"};
}

using Triangle = std::array<std::array<double, 3>, 3>;

// A face as its corners in a fixed order, so that faces compare whatever corner they start at.
Triangle Sorted(const std::vector<Vector3>& corners) {
  Triangle t;
  for (std::size_t k = 0; k < 3; ++k) t[k] = {corners[k].x, corners[k].y, corners[k].z};
  std::sort(t.begin(), t.end());
  return t;
}

TEST(CompleteDxfRoundTrip, TinOutputLoadsBack) {
  Workspace ws;
  LoadSurveyWithKerb(ws);
  NullProgressReporter progress;
  std::int32_t rows = 0;
  std::int32_t columns = 0;
  ASSERT_TRUE(RunCreate(ws, rows, columns, progress, 5).has_value());
  ASSERT_TRUE(ws.m_breaklineCounts.has_value());
  ScratchFolder folder;
  const std::string tin = folder / "tin.dxf";
  ASSERT_EQ(SaveTinResults(ws, tin), std::vector<std::string>{});

  ImportedData data;
  const ImportOutcome outcome = ReadCompleteDxf(tin, data);
  ASSERT_TRUE(outcome.ok) << outcome.message;
  const Mesh25D& mesh = ws.m_mesh;
  ASSERT_GT(mesh.m_faces.size(), 700u);

  // Each face as a 3DFACE on FACES and then as a closed 3D POLYLINE on TROKUTI.
  ASSERT_EQ(data.polylines.size(), 2 * mesh.m_faces.size());
  for (std::size_t f = 0; f < mesh.m_faces.size(); ++f) {
    std::vector<Vector3> corners;
    for (const Vertex25D* v : mesh.m_faces[f]->m_v) corners.push_back(AsWritten(*v));
    const Line face = {"FACES", true, corners};
    const Line outline = {"TROKUTI", true, corners};
    const Polyline25D& read = *data.polylines[2 * f];
    const Polyline25D& readOutline = *data.polylines[2 * f + 1];
    ASSERT_EQ((Line{read.m_layer, read.m_closed, read.m_vertices}), face) << "face " << f;
    ASSERT_EQ((Line{readOutline.m_layer, readOutline.m_closed, readOutline.m_vertices}), outline)
        << "face " << f;
  }
  ASSERT_EQ(data.points.size(), mesh.m_vertices.size());
  for (std::size_t i = 0; i < mesh.m_vertices.size(); ++i) {
    const Vector3 expected = AsWritten(*mesh.m_vertices[i]);
    const Point25D& p = *data.points[i];
    ASSERT_EQ((Vector3{p.x, p.y, p.z}), expected) << "DNO point " << i;
  }
  EXPECT_EQ(data.report.kinds, (Kinds{{"3DFACE", mesh.m_faces.size()},
                                      {"POLYLINE", mesh.m_faces.size()},
                                      {"POINT", mesh.m_vertices.size()}}));

  // The file's points with its faces as breaklines give its faces again.
  // Without them the kerb's faces would be lost: the file's TIN is not the Delaunay one.
  std::multiset<Triangle> fileFaces;
  for (const auto& polyline : data.polylines) {
    if (polyline->m_layer == "FACES") fileFaces.insert(Sorted(polyline->m_vertices));
  }
  const auto rebuild = [&](const std::vector<std::string>& breaklineLayers) {
    Workspace again;
    for (const auto& p : data.points) again.m_points.push_back(std::make_unique<Point25D>(*p));
    for (const auto& p : data.polylines) again.m_polylines.push_back(std::make_unique<Polyline25D>(*p));
    again.m_breaklineLayers = breaklineLayers;
    EXPECT_TRUE(RunCreate(again, rows, columns, progress, 9).has_value());
    std::multiset<Triangle> faces;
    for (const Face25D* face : again.m_mesh.m_faces) {
      std::vector<Vector3> corners;
      for (const Vertex25D* v : face->m_v) corners.push_back({v->x, v->y, v->z});
      faces.insert(Sorted(corners));
    }
    return faces;
  };
  const std::multiset<Triangle> rebuilt = rebuild({"FACES"});
  EXPECT_EQ(rebuilt.size(), fileFaces.size());
  EXPECT_TRUE(rebuilt == fileFaces) << "the faces differ";
  EXPECT_FALSE(rebuild({}) == fileFaces)
      << "the file's TIN is the Delaunay one: the breaklines were not tested";
}

}  // namespace
}  // namespace varnelo::testing
