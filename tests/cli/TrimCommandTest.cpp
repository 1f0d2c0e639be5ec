// --boundary and --max-edge on the commands that build a TIN: what they report, and the
// grid and files of the trimmed TIN.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/CliRun.h"
#include "tests/common/RasterRead.h"

namespace varnelo::testing {
namespace {

// An 11 x 11 lattice on the plane z = x (200 faces), a far point whose 10 faces reach 20
// across the open ground to it, and a site outline around the lattice's middle 6 x 6 (72
// faces).
std::string SiteInput() {
  DxfText dxf;
  for (int j = 0; j <= 10; ++j)
    for (int i = 0; i <= 10; ++i) dxf.Point(i, j, i);
  // With z = 30 at x = 30 the far point stays on the plane z = x, so trimming it away changes the
  // faces but no heights. It also stretches the extent to 30 by 10.
  dxf.Point(30, 5, 30);
  // The first corner is repeated to close the ring. Its z of 5 is off the plane at x = 2 and x =
  // 8, yet the grid test expects z = x on the outline too, so the outline must not set heights in
  // the TIN.
  dxf.Polyline({{2, 2, 5}, {8, 2, 5}, {8, 8, 5}, {2, 8, 5}, {2, 2, 5}}, "SITE");
  return dxf.Text();
}

TEST(TrimCommands, EveryTinCommandTrimsAndReportsWhatWentAway) {
  // The three figures add up to the untrimmed count: 72 + 138 + 0 = 210 with the boundary, 200 + 0
  // + 10 = 210 with the length limit. With both, the far faces lie outside the site and are
  // already in the 138, which leaves 0 for trimmed.
  struct Case {
    const char* name;
    std::vector<std::string> args;             // after INPUT
    // Keys to follow from the root of the report, outermost first; empty means the figures are at
    // the root itself.
    std::vector<std::string> build;            // where the build's report is in the JSON
    long triangles, boundaryRemoved, trimmed;  // -1: no trim figures
  };
  // A limit of 5 falls between the lattice's longest side, about 1.41, and the far faces' sides of
  // 20 and more.
  const Case cases[] = {
      {"tin untrimmed", {"tin", "-o", "@out.dxf"}, {}, 210, -1, -1},
      {"tin boundary", {"tin", "-o", "@out.dxf", "--boundary", "SITE"}, {}, 72, 138, 0},
      {"tin long sides", {"tin", "-o", "@out.dxf", "--max-edge", "5"}, {}, 200, 0, 10},
      {"tin both: outside counts as outside",
       {"tin", "-o", "@out.dxf", "--boundary", "SITE", "--max-edge", "5"},
       {},
       72,
       138,
       0},
      {"tin boundary of no ring", {"tin", "-o", "@out.dxf", "--boundary", "PTS"}, {}, 210, 0, 0},
      {"contours", {"contours", "-o", "@c.dxf", "--interval", "1", "--boundary", "SITE"}, {}, 72, 138, 0},
      {"render", {"render", "-o", "@r.png", "--max-edge", "5"}, {}, 200, 0, 10},
      {"profile", {"profile", "--points", "0,5,30,5", "-o", "@p.csv", "--boundary", "SITE"}, {}, 72, 138, 0},
      {"volume's top", {"volume", "--base-level", "0", "--boundary", "SITE"}, {"top"}, 72, 138, 0},
      {"volume's base", {"volume", "--base", "@in.dxf", "--base-max-edge", "5"}, {"base"}, 200, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    WriteBytes(folder / "in.dxf", SiteInput());
    std::vector<std::string> args = {c.args.front(), folder / "in.dxf"};
    // A leading @ stands for the scratch folder, which does not exist yet when the table is built.
    // No argument may be empty, since front() is read. Index 0, the command, is skipped because it
    // already stands before INPUT.
    for (std::size_t i = 1; i < c.args.size(); ++i)
      args.push_back(c.args[i].front() == '@' ? folder / c.args[i].substr(1) : c.args[i]);
    for (const char* more : {"--json", "--seed", "3"}) args.push_back(more);
    const CliResult result = RunCli(folder, args);
    ASSERT_EQ(result.status, 0) << result.err;
    nlohmann::json report = nlohmann::json::parse(result.out);
    // A missing key makes at() throw, which fails the test. Assigning a child to its own parent
    // works because the JSON type's assignment takes its argument by value.
    for (const std::string& key : c.build) report = report.at(key);
    EXPECT_EQ(report.at("triangles").get<long>(), c.triangles);
    // Without a trim option both fields must be absent. That differs from a trim that removed
    // nothing: the boundary without a ring still reports two zeros.
    if (c.trimmed < 0) {
      EXPECT_FALSE(report.contains("trimmed_faces"));
      EXPECT_FALSE(report.contains("boundary_faces_removed"));
    } else {
      EXPECT_EQ(report.at("boundary_faces_removed").get<long>(), c.boundaryRemoved);
      EXPECT_EQ(report.at("trimmed_faces").get<long>(), c.trimmed);
    }
    EXPECT_EQ(result.err.find("No closed polylines") != std::string::npos,
              c.name == std::string("tin boundary of no ring"));
  }
}

TEST(TrimCommands, TheFilesHoldOnlyTheRemainingFacesAndTheGridNoDataElsewhere) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    double noData;
  };
  const Case cases[] = {
      {"NODATA by default", {}, -9999.0},
      {"NODATA as given", {"--nodata", "-1"}, -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    WriteBytes(folder / "in.dxf", SiteInput());
    std::vector<std::string> args = {"tin",
                                     (folder / "in.dxf"),
                                     "-o",
                                     (folder / "out.dxf"),
                                     "--grid",
                                     "--resolution",
                                     "0.5",
                                     "--boundary",
                                     "SITE",
                                     "--landxml",
                                     folder / "out.xml",
                                     "--geotiff",
                                     (folder / "out.tif"),
                                     "--seed",
                                     "3"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult result = RunCli(folder, args);
    ASSERT_EQ(result.status, 0) << result.err;

    const std::string dxf = ReadBytes(folder / "out.dxf");
    // The line ends on both sides make the search match a whole line, so a longer value containing
    // 3DFACE is not counted.
    std::size_t faces = 0;
    for (std::size_t at = dxf.find("\n3DFACE\r\n"); at != std::string::npos;
         at = dxf.find("\n3DFACE\r\n", at + 1))
      ++faces;
    EXPECT_EQ(faces, 72u);
    const std::string xml = ReadBytes(folder / "out.xml");
    std::size_t xmlFaces = 0;
    // Longer tags can begin with <F as well, such as <Faces>, so the character after it decides
    // whether the tag is F itself.
    for (std::size_t at = xml.find("<F"); at != std::string::npos; at = xml.find("<F", at + 1))
      xmlFaces += xml[at + 2] == '>' || xml[at + 2] == ' ' ? 1 : 0;
    EXPECT_EQ(xmlFaces, 72u);

    const std::vector<Vector3> nodes = ReadXyzNodes(ReadBytes(folder / "out.xyz"));
    // An extent of 30 by 10 at a spacing of 0.5 gives 60 by 20 nodes: the grid still covers the
    // untrimmed extent, not just the 6 by 6 site.
    ASSERT_EQ(nodes.size(), 60u * 20u);
    for (const Vector3& node : nodes) {
      SCOPED_TRACE(::testing::Message() << node.x << " " << node.y);
      // The outline's own nodes are in the TIN.
      const bool inside = node.x >= 2 && node.x <= 8 && node.y >= 2 && node.y <= 8;
      if (inside) {
        EXPECT_NEAR(node.z, node.x, 1e-12);
      } else {
        EXPECT_EQ(node.z, c.noData);
      }
    }
    const ReadRaster raster = OpenRaster(folder / "out.tif");
    ASSERT_TRUE(raster.noData.has_value());
    EXPECT_EQ(*raster.noData, c.noData);
    ExpectRasterHoldsNodes(raster, nodes, 60, 1e-9, 1e-6);  // the .xyz keeps six decimals
  }
}

TEST(TrimCommands, ALengthThatIsNoPositiveNumberIsAUsageError) {
  ScratchFolder folder;
  WriteBytes(folder / "in.dxf", SiteInput());
  for (const std::vector<std::string>& options : {std::vector<std::string>{"--max-edge", "0"},
                                                  {"--max-edge", "-2"},
                                                  {"--max-edge", "abc"},
                                                  {"--base-max-edge", "inf"}}) {
    SCOPED_TRACE(options[0] + " " + options[1]);
    // The base's limit belongs to the volume command, which then needs a base surface as well; the
    // other options are tried on tin.
    const std::string command = options[0] == "--base-max-edge" ? "volume" : "tin";
    std::vector<std::string> args = {command, folder / "in.dxf"};
    if (command == "tin") {
      args.insert(args.end(), {"-o", folder / "out.dxf"});
    } else {
      args.insert(args.end(), {"--base", folder / "in.dxf"});
    }
    args.insert(args.end(), options.begin(), options.end());
    const CliResult result = RunCli(folder, args);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(options[0]), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.dxf"));
  }
}

// The contours x = 2 ... 8 of the plane end where the site's outline cuts them.
TEST(TrimCommands, ContoursRunOnlyOverTheRemainingFaces) {
  ScratchFolder folder;
  WriteBytes(folder / "in.dxf", SiteInput());
  const CliResult result = RunCli(folder, {"contours", folder / "in.dxf", "-o", folder / "c.dxf",
                                           "--interval", "1", "--boundary", "SITE", "--seed", "3"});
  ASSERT_EQ(result.status, 0) << result.err;
  std::istringstream dxf(ReadBytes(folder / "c.dxf"));
  std::string code;
  std::string value;
  int ys = 0;
  // A DXF is pairs of lines, a group code and then its value, so both are read in each round to
  // stay in step. Code 20 holds a y coordinate.
  while (std::getline(dxf, code) && std::getline(dxf, value)) {
    // The blank check comes first because substr would throw on npos. getline leaves the carriage
    // return on, hence the \r in the comparison.
    if (code.find_first_not_of(' ') == std::string::npos ||
        code.substr(code.find_first_not_of(' ')) != "20\r")
      continue;
    const double y = std::stod(value);
    EXPECT_GE(y, 2.0);
    EXPECT_LE(y, 8.0);
    ++ys;
  }
  // Without this count, a file with no contours at all would pass the range checks.
  EXPECT_GE(ys, 12);  // both ends of at least six lines
}

}  // namespace
}  // namespace varnelo::testing
