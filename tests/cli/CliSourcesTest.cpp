// varnelo-cli on the sources beside DXF drawings: the reader chosen by the extension, the
// reports of each and the failures that load nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/common/CliRun.h"

namespace varnelo {
namespace {

using testing::CliResult;
using testing::DxfText;
using testing::RunCli;
using testing::ScratchFolder;

TEST(CliSources, PointFileReportsItsCountsAndTheLinesNotRead) {
  ScratchFolder dir;
  const std::string path = dir.Write("shots.csv",
                                     "Point,Easting,Northing,Elevation,Code\n"
                                     "1,500000.5,5000000.25,101.5,TOPO\n"
                                     "2,500010,5000000,abc,TOPO\n"
                                     "3,500010,5000010,102,TOPO\n"
                                     "# a comment\n"
                                     "4,500000,5000010,103.25,KERB\n");
  const CliResult text = RunCli(dir, {"info", path});
  EXPECT_EQ(text.status, 0);
  // Bad lines do not fail the load: the three good points count, and the status stays 0. The
  // report lists the lines not read, and the warning gives their number and the first of them.
  EXPECT_EQ(text.out.rfind("INPUT DATA LOADED WITH ERRORS!\n\nPoints: 3\nPolylines: 0\n", 0), 0u) << text.out;
  EXPECT_NE(text.out.find("Lines not read: 1\n  line 3: "), std::string::npos) << text.out;
  EXPECT_NE(text.err.find("warning: 1 lines could not be read; the first, line 3: "), std::string::npos)
      << text.err;

  const CliResult json = RunCli(dir, {"info", "--json", "--full", path});
  // Stops the test when the command failed, since parsing an empty output would throw and hide the
  // error text.
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json report = nlohmann::json::parse(json.out);
  EXPECT_EQ(report["points"], 3);
  EXPECT_EQ(report["bad_lines"], 1);
  ASSERT_EQ(report["bad_line_list"].size(), 1u);
  EXPECT_EQ(report["bad_line_list"][0]["line"], 3);
  EXPECT_EQ(report["point_list"][0], nlohmann::json::parse("[500000.5, 5000000.25, 101.5]"));
  // Index 2 is the shot numbered 4, because the line that could not be read leaves no gap in the
  // list.
  EXPECT_EQ(report["point_list"][2], nlohmann::json::parse("[500000, 5000010, 103.25]"));
}

// Without a header the columns are not guessed: x and y could be swapped unnoticed. The load is
// refused with status 1, and the message names the option that settles it.
TEST(CliSources, ColumnsWithoutAHeaderAreAskedFor) {
  ScratchFolder dir;
  const std::string path = dir.Write("pnezd.txt",
                                     "1 5000000 500000 100 A\n2 5000000 500010 101 B\n"
                                     "3 5000010 500010 102 C\n");
  const CliResult refused = RunCli(dir, {"info", path});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("--columns"), std::string::npos) << refused.err;

  const CliResult read = RunCli(dir, {"info", "--json", "--full", "--columns", "pnezd", path});
  ASSERT_EQ(read.status, 0) << read.err;
  const nlohmann::json report = nlohmann::json::parse(read.out);
  EXPECT_EQ(report["points"], 3);
  EXPECT_EQ(report["point_list"][1], nlohmann::json::parse("[500010, 5000000, 101]"));

  // tin builds from it as from a drawing.
  const CliResult tin = RunCli(dir, {"tin", path, "--columns", "PNEZD", "-o", dir / "t.dxf", "--json"});
  // The column order is accepted in capitals here and in small letters above. Three points not in
  // one line make exactly one triangle.
  ASSERT_EQ(tin.status, 0) << tin.err;
  EXPECT_EQ(nlohmann::json::parse(tin.out)["triangles"], 1);
}

TEST(CliSources, GisFileLoadsWithItsLayersAndClosedRings) {
  ScratchFolder dir;
  // The feature has no properties to name a layer. The ring lists its first position again at the
  // end, as GeoJSON requires.
  const std::string path = dir.Write("site.geojson", R"({"type": "FeatureCollection", "features": [
    {"type": "Feature", "properties": {}, "geometry": {"type": "Polygon",
     "coordinates": [[[0, 0, 1], [10, 0, 2], [10, 10, 3], [0, 0, 1]]]}}]})");
  const CliResult r = RunCli(dir, {"info", "--json", "--full", path});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json report = nlohmann::json::parse(r.out);
  ASSERT_EQ(report["polyline_list"].size(), 1u);
  // The layer is the file name without its extension.
  EXPECT_EQ(report["polyline_list"][0]["layer"], "site");
  EXPECT_EQ(report["polyline_list"][0]["closed"], true);
  // The closing position is turned into the closed flag and not kept as a vertex, so four
  // positions give three vertices.
  EXPECT_EQ(report["polyline_list"][0]["vertices"].size(), 3u);
  EXPECT_EQ(report["kinds"]["Polygon"], 1);
}

// A source the reader refuses gives status 1 with an empty output stream, for a command that
// reports and for one that builds.
TEST(CliSources, SourcesThatCannotBeReadLoadNothing) {
  ScratchFolder dir;
  struct Case {
    std::string name;
    std::string content;
    const char* message;
  };
  // The extension decides which reader gets the file, so the names matter as much as the contents.
  // The second content is JSON cut off after a key.
  const Case cases[] = {
      {"cloud.laz", "LASF", "LAZ"},
      {"broken.geojson", "{\"type\": ", "Error reading GIS file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write(c.name, c.content);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", path}, {"tin", path, "-o", dir / "t.dxf"}}) {
      const CliResult r = RunCli(dir, args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
  }
  // The input is read before the output is opened, so the failed tin commands leave no drawing
  // behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "t.dxf"));
  // A missing point file gives the same message and status as a missing drawing.
  const CliResult missing = RunCli(dir, {"info", dir / "missing.xyz"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Error opening file!\n");
}

// The drawing reader passes over 3D entities: the load says where to find them, and
// --dxf-3d reads them.
TEST(CliSources, DrawingWithThreeDimensionalEntitiesPointsAtTheCompleteReader) {
  ScratchFolder dir;
  // Group codes 10 to 13 hold the x of the four corners, 20 to 23 the y and 30 to 33 the z. The
  // fourth corner repeats the third, (0, 10, 3), which is how a 3DFACE stores a triangle.
  const std::string face =
      "  0\n3DFACE\n  8\nFACES\n 10\n0\n 20\n0\n 30\n1\n 11\n10\n 21\n0\n 31\n2\n 12\n0\n 22\n10\n 32\n3\n"
      " 13\n0\n 23\n10\n 33\n3\n";
  const std::string drawing = "  0\nSECTION\n  2\nENTITIES\n" + face + "  0\nENDSEC\n  0\nEOF\n";
  const std::string path = dir.Write("faces.dxf", drawing);
  const CliResult plain = RunCli(dir, {"info", path});
  // Entities passed over are no error: the report says success with zero counts, and the warning
  // is the one sign that the drawing held more.
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(
      plain.out,
      "INPUT DATA SUCCESFULLY LOADED!\n\nPoints: 0\nPolylines: 0\n--------------------\nTotal Points: 0\n");
  EXPECT_NE(plain.err.find("warning: "), std::string::npos);
  EXPECT_NE(plain.err.find("--dxf-3d"), std::string::npos) << plain.err;

  const CliResult complete = RunCli(dir, {"info", "--json", "--full", "--dxf-3d", path});
  ASSERT_EQ(complete.status, 0) << complete.err;
  const nlohmann::json report = nlohmann::json::parse(complete.out);
  ASSERT_EQ(report["polyline_list"].size(), 1u);
  EXPECT_EQ(report["polyline_list"][0]["closed"], true);
  EXPECT_EQ(report["polyline_list"][0]["vertices"].size(), 3u);  // the repeated fourth corner left out

  // A drawing the drawing reader reads whole gives no hint.
  const CliResult points = RunCli(dir, {"info", dir.Write("points.dxf", DxfText().Point(1, 2, 3).Text())});
  // The error stream must be quite empty here, so a hint shown for ordinary drawings would fail
  // this test.
  EXPECT_EQ(points.err, "");
}

}  // namespace
}  // namespace varnelo
