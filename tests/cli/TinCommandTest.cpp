/*
 * Runs the tin command on small inputs whose result can be worked out by hand and checks its text
 * or JSON output, the DXF file and the grid's .xyz file. Heights are read at a single grid node,
 * where one choice of triangle edge or another gives clearly different values. The tests cover
 * welding, breaklines with and without heights, the handling of grid heights, repeatability with a
 * seed, and refusals. Refused options end with status 2, input that cannot be used with status 1.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/CliRun.h"

namespace varnelo::testing {
namespace {

// A 10 x 10 square with its centre, a near-duplicate of the centre and a polyline that
// starts on the centre: 8 input points, 6 after welding.
std::string SquareInput() {
  // Six points and two polyline vertices make the 8. The centre, its near-duplicate 0.0004 away
  // and the polyline's start fall together into one, which leaves four corners, the centre and (2,
  // 8).
  return DxfText()
      .Point(0, 0, 100)
      .Point(10, 0, 101)
      .Point(10, 10, 102)
      .Point(0, 10, 103)
      .Point(5, 5, 110)
      .Point(5, 5.0004, 120)
      .Polyline({{5, 5, 105}, {2, 8, 105}}, "BREAKLINES")
      .Text();
}

// The third column of an xyz file, header line skipped.
std::vector<std::string> ZColumn(const std::string& bytes) {
  // The heights stay text, so that a test can compare the digits as they were written.
  std::vector<std::string> z;
  std::istringstream in(bytes);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    // getline splits at the line feed only, and the file ends its lines with CR LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    z.push_back(line.substr(line.rfind(' ') + 1));
  }
  return z;
}

TEST(TinCommand, PrintsTheDialogTextsAndWritesTheTin) {
  ScratchFolder folder;
  WriteBytes(folder / "in.dxf", SquareInput());
  const CliResult result =
      RunCli(folder, {"tin", folder / "in.dxf", "-o", folder / "out.dxf", "--seed", "1"});
  ASSERT_EQ(result.status, 0) << result.err;
  // Only the text up to the number of triangles is compared here, and the rest from the line after
  // it, so the number itself is left open.
  EXPECT_EQ(
      result.out.rfind("Total Points:\n  Original: 8\n  Welded: 6\n-------------------\nTIN:\n  Vertexes: 6\n"
                       "  Triangles: ",
                       0),
      0u)
      << result.out;
  const std::string tail =
      "\n-------------------\nGrid:\n  Rows: 0\n  Columns: 0\n  Total Points: 0\nExtents:\n  Lower Left:\n"
      "    X: 0.00\n    Y: 0.00\n  Upper Right:\n    X: 10.00\n    Y: 10.00\n";
  // An ASSERT, because for a shorter output the subtraction below would wrap around and substr
  // would throw.
  ASSERT_GE(result.out.size(), tail.size());
  EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail);
  const std::string written = ReadBytes(folder / "out.dxf");
  EXPECT_EQ(CountLines(written, "POINT"), 6);
  // Six vertices with four on the outline give 2 * 6 - 2 - 4 = 6 faces; the test asks only for
  // four, the least that join the centre to the corners.
  EXPECT_GE(CountLines(written, "3DFACE"), 4);
  // Without --grid there is no grid file either.
  EXPECT_FALSE(std::filesystem::exists(folder / "out.xyz"));
}

TEST(TinCommand, JsonFiguresAndGridFile) {
  ScratchFolder folder;
  WriteBytes(folder / "in.dxf", SquareInput());
  // No --xyz is given, so the grid goes to out.xyz beside the DXF file. No seed is given either;
  // the figures checked exactly do not depend on it.
  const CliResult result = RunCli(folder, {"tin", folder / "in.dxf", "-o", folder / "out.dxf", "--grid",
                                           "--resolution", "2.5", "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string& json = result.out;
  EXPECT_EQ(JsonInt(json, "input_points"), 8);
  EXPECT_EQ(JsonInt(json, "welded"), 6);
  EXPECT_EQ(JsonInt(json, "vertices"), 6);
  EXPECT_EQ(JsonInt(json, "dropped"), 0);
  EXPECT_GT(JsonInt(json, "triangles"), 0);
  EXPECT_GT(JsonInt(json, "grid_rows"), 0);
  EXPECT_GT(JsonInt(json, "grid_columns"), 0);
  EXPECT_NE(json.find("\"extents\":{\"min_x\":0,\"min_y\":0,\"max_x\":10,\"max_y\":10}"), std::string::npos)
      << json;
  for (const char* key : {"\"load\":", "\"weld\":", "\"tin\":", "\"grid\":", "\"save\":"}) {
    EXPECT_NE(json.find(key), std::string::npos) << key;
  }
  const long gridPoints = JsonInt(json, "grid_points");
  EXPECT_GT(gridPoints, 0);
  const std::string xyz = ReadBytes(folder / "out.xyz");
  EXPECT_EQ(xyz.rfind("xyz\r\n", 0), 0u);
  // One line for each node after the header, so the file agrees with the figure in the JSON.
  EXPECT_EQ(static_cast<long>(ZColumn(xyz).size()), gridPoints);
}

// A kite whose Delaunay diagonal is the short one, B-D, low; a polyline on layer "Kerb" runs
// along the long one, A-C, high. Made a breakline, the kerb's height holds at its middle.
std::string KiteInput() {
  // The middle (10, 0) lies on both diagonals: along B-D the height is 0, along A-C it is 10. A
  // single node there tells which diagonal the triangulation has.
  return DxfText()
      .Point(0, 0, 10)
      .Point(10, -3, 0)
      .Point(20, 0, 10)
      .Point(10, 3, 0)
      .Polyline({{0, 0, 10}, {20, 0, 10}}, "Kerb")
      .Text();
}

// The height of the grid node at (x, y) in an xyz file; NaN when there is none.
double NodeHeight(const std::string& bytes, double x, double y) {
  // The coordinates are compared exactly, which works for nodes at whole numbers. NaN for a
  // missing node makes EXPECT_NEAR fail, since no comparison with NaN holds. Reading with >> skips
  // the CR at the line ends.
  std::istringstream in(bytes);
  std::string line;
  std::getline(in, line);
  double nx = 0, ny = 0, nz = 0;
  while (in >> nx >> ny >> nz) {
    if (nx == x && ny == y) return nz;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

TEST(TinCommand, BreaklineLayers) {
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    long segments;  // -1: no breakline figures in the JSON
    double middle;  // the grid height at the kerb's middle
  };
  // The last case separates 0 from -1: the option was given, so the figures are in the JSON, but
  // no polyline is on a layer of that spelling and the surface stays as it was.
  const Case cases[] = {
      {"no breaklines: the Delaunay diagonal", {}, -1, 0.0},
      {"the kerb's layer", {"--breaklines", "Kerb"}, 1, 10.0},
      {"among other layers", {"--breaklines", "Ditch,Kerb"}, 1, 10.0},
      {"names compared case-sensitively", {"--breaklines", "kerb"}, 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    WriteBytes(folder / "in.dxf", KiteInput());
    // A resolution of 1 from (0, -3) puts a node exactly on (10, 0). --no-zero-substitute matters
    // because the expected height there can be 0, which would otherwise be written as the
    // substitute.
    std::vector<std::string> args = {"tin",    folder / "in.dxf", "-o",   folder / "out.dxf",
                                     "--grid", "--resolution",    "1",    "--lower-left",
                                     "0,-3",   "--upper-right",   "20,3", "--no-zero-substitute",
                                     "--json", "--seed",          "1"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const CliResult result = RunCli(folder, args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(JsonInt(result.out, "breakline_segments"), c.segments) << result.out;
    EXPECT_EQ(JsonInt(result.out, "breakline_crossings"), c.segments < 0 ? -1 : 0);
    EXPECT_EQ(result.out.find("\"breaklines\":") != std::string::npos, c.segments >= 0);
    // The heights 0 and 10 are exact in the file's decimals, so the tolerance can be far below its
    // rounding.
    EXPECT_NEAR(NodeHeight(ReadBytes(folder / "out.xyz"), 10, 0), c.middle, 1e-9);
  }
}

// The kite with a traverse drawn at elevation 0 across it, from outside to outside: it
// meets the hull at (80/11, -24/11) and (140/11, 24/11), where the surface is 30/11 high,
// and passes the kite's middle (10, 0).
TEST(TinCommand, LinesWithoutHeights) {
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    long draped;     // draped_vertices; -1: no figures of the lines in the JSON
    long outside;    // drape_outside
    long crossings;  // soft_crossings
    double middle;   // the grid height at (10, 0)
  };
  // Draped alone, the line gets 2 vertices where it meets the hull, both 30/11 high, so its middle
  // is 30/11 too. Across the hard kerb it gets a third at the crossing and takes the kerb's height
  // of 10 there. The soft line adds no vertices; its one crossing is counted and the height stays
  // 0.
  const Case cases[] = {
      {"without: the diagonal's height", {}, -1, -1, -1, 0.0},
      {"draped: linear between where it meets the hull",
       {"--drape-breaklines", "Traverse"},
       2,
       2,
       0,
       30.0 / 11},
      {"soft: the surface as it was", {"--soft-breaklines", "Traverse"}, 0, 2, 1, 0.0},
      {"draped across a hard line: the hard line's height",
       {"--breaklines", "Kerb", "--drape-breaklines", "Traverse"},
       3,
       2,
       0,
       10.0},
  };
  // The traverse follows y = 0.8 (x - 10). It meets the edge y = -0.3 x where 1.1 x = 8, at x =
  // 80/11, and the height on that edge is 10 - 80/11 = 30/11.
  const std::string input = DxfText()
                                .Point(0, 0, 10)
                                .Point(10, -3, 0)
                                .Point(20, 0, 10)
                                .Point(10, 3, 0)
                                .Polyline({{0, 0, 10}, {20, 0, 10}}, "Kerb")
                                .Polyline({{5, -4, 0}, {15, 4, 0}}, "Traverse")
                                .Text();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    WriteBytes(folder / "in.dxf", input);
    std::vector<std::string> args = {"tin",    folder / "in.dxf", "-o",   folder / "out.dxf",
                                     "--grid", "--resolution",    "1",    "--lower-left",
                                     "0,-3",   "--upper-right",   "20,3", "--no-zero-substitute",
                                     "--json", "--seed",          "1"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const CliResult result = RunCli(folder, args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(JsonInt(result.out, "draped_vertices"), c.draped) << result.out;
    EXPECT_EQ(JsonInt(result.out, "drape_outside"), c.outside);
    EXPECT_EQ(JsonInt(result.out, "soft_crossings"), c.crossings);
    EXPECT_EQ(JsonInt(result.out, "drape_failed"), c.draped < 0 ? -1 : 0);
    // Points added by draping must not push any other point out of the triangulation.
    EXPECT_EQ(JsonInt(result.out, "dropped"), 0);
    // Wider than in the breakline test: 30/11 is written as 2.727273, which is off by about 3e-7.
    EXPECT_NEAR(NodeHeight(ReadBytes(folder / "out.xyz"), 10, 0), c.middle, 1e-6);
  }
}

// A point a hair off a corner: welded away by default; without welding it reaches the
// triangulation (which may or may not manage to insert it).
std::string CornerInput() {
  // The fourth point is about 3e-9 from the first, far inside the default tolerance, so 4 points
  // become 3.
  return DxfText().Point(0, 0, 1).Point(1, 0, 2).Point(0, 0.8, 3).Point(2e-9, 2e-9, 4).Text();
}

TEST(TinCommand, WeldOptions) {
  const struct {
    const char* name;
    std::string input;
    std::vector<std::string> options;
    long welded;
    long dropped;  // -1: whatever the triangulation makes of it
  } rows[] = {
      {"Defaults", SquareInput(), {}, 6, 0},
      // The near-duplicate is 0.0004 off: kept apart by a smaller tolerance.
      {"SmallTolerance", SquareInput(), {"--weld-tolerance", "0.0001"}, 7, 0},
      {"NoWeld", SquareInput(), {"--no-weld"}, 8, 0},
      {"WeldedCorner", CornerInput(), {}, 3, 0},
      {"UnweldedCorner", CornerInput(), {"--no-weld"}, 4, -1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ScratchFolder folder;
    WriteBytes(folder / "in.dxf", r.input);
    std::vector<std::string> args = {"tin", folder / "in.dxf", "-o", folder / "out.dxf", "--json"};
    args.insert(args.end(), r.options.begin(), r.options.end());
    const CliResult result = RunCli(folder, args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(JsonInt(result.out, "welded"), r.welded);
    if (r.dropped >= 0) {
      EXPECT_EQ(JsonInt(result.out, "dropped"), r.dropped);
    }
    // A point left after welding either becomes a vertex or is counted as dropped. This holds also
    // for the row that leaves the number of dropped points open.
    EXPECT_EQ(JsonInt(result.out, "vertices") + JsonInt(result.out, "dropped"), r.welded);
  }
}

TEST(TinCommand, GridHeightOptions) {
  // The lower-left corner lies beyond the build's enclosing triangle (three times the
  // half-extent around the centre): that node gets height 0 before substitution.
  const std::vector<std::string> base = {"--grid",  "--resolution",  "5",    "--lower-left",
                                         "-40,-40", "--upper-right", "15,15"};
  const struct {
    const char* name;
    std::vector<std::string> options;
    const char* outside;
  } rows[] = {
      {"Substitute", {}, "0.010000"},
      {"OwnSubstitute", {"--zero-substitute", "7"}, "7.000000"},
      {"NoSubstitute", {"--no-zero-substitute"}, "0.000000"},
      {"Inverted", {"--invert-z"}, "-0.010000"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ScratchFolder folder;
    WriteBytes(folder / "in.dxf", SquareInput());
    // With --xyz the grid goes to the named file and must not also appear under the default name.
    std::vector<std::string> args = {"tin",   folder / "in.dxf",  "-o", folder / "out.dxf",
                                     "--xyz", folder / "grid.txt"};
    args.insert(args.end(), base.begin(), base.end());
    args.insert(args.end(), r.options.begin(), r.options.end());
    const CliResult result = RunCli(folder, args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.xyz"));
    const std::vector<std::string> z = ZColumn(ReadBytes(folder / "grid.txt"));
    ASSERT_FALSE(z.empty());
    // The first line after the header is the lower-left node.
    EXPECT_EQ(z.front(), r.outside);
  }
}

TEST(TinCommand, SameSeedSameFile) {
  ScratchFolder folder;
  DxfText text;
  // Scatters the points without a random source. x repeats after 101 steps and the whole part of y
  // after 103, both primes, so no position comes twice among the 300. The added quarters stay
  // below 1 and cannot make two positions meet.
  for (int i = 0; i < 300; ++i) text.Point((i * 37) % 101, (i * 59) % 103 + 0.25 * (i % 4), i % 17);
  WriteBytes(folder / "in.dxf", text.Text());
  for (const char* name : {"a.dxf", "b.dxf"}) {
    const CliResult result = RunCli(folder, {"tin", folder / "in.dxf", "-o", folder / name, "--seed", "99"});
    ASSERT_EQ(result.status, 0) << result.err;
  }
  // Compares bytes, so the order in which points and faces are written must repeat as well, not
  // just the surface.
  EXPECT_EQ(ReadBytes(folder / "a.dxf"), ReadBytes(folder / "b.dxf"));
}

TEST(TinCommand, RefusedValuesPrintTheDialogMessage) {
  const struct {
    std::vector<std::string> options;
    const char* message;
  } rows[] = {
      {{"--weld-tolerance", "0"}, "Weld tolerance has to be greater than zero!"},
      {{"--weld-tolerance", "-1"}, "Weld tolerance has to be greater than zero!"},
      {{"--weld-tolerance", "abc"}, "Weld tolerance has to be greater than zero!"},
      {{"--resolution", "0"}, "Grid resolution has to be greater than zero!"},
      {{"--weld-tolerance", "0", "--resolution", "0"}, "Weld tolerance has to be greater than zero!"},
      {{"--lower-left", "10,10", "--upper-right", "10,20"}, "Grid corner points not correctly defined!"},
      {{"--lower-left", "20,20", "--upper-right", "10,30"}, "Grid corner points not correctly defined!"},
      {{"--lower-left", "1,2"}, "Grid corner points not correctly defined!"},
      {{"--lower-left", "1;2", "--upper-right", "3,4"}, "Grid corner points not correctly defined!"},
      // All Points: 1e10 columns over the loaded extent do not fit a 32-bit count.
      {{"--resolution", "1e-9"}, "Grid too large for the chosen resolution!"},
      // Counts that fit, but 1e9 x 1e3 nodes.
      {{"--resolution", "0.001", "--lower-left", "0,0", "--upper-right", "1e6,1"},
       "Grid too large for the chosen resolution!"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.message);
    ScratchFolder folder;
    WriteBytes(folder / "in.dxf", SquareInput());
    std::vector<std::string> args = {"tin", folder / "in.dxf", "-o", folder / "out.dxf", "--grid"};
    args.insert(args.end(), r.options.begin(), r.options.end());
    const CliResult result = RunCli(folder, args);
    EXPECT_EQ(result.status, 2);
    // The complete stderr: just the message, without the program's name or the usage text.
    EXPECT_EQ(result.err, std::string(r.message) + "\n");
    EXPECT_TRUE(result.out.empty());
    // The refusal comes before the TIN is written, even where the value concerns only the grid.
    EXPECT_FALSE(std::filesystem::exists(folder / "out.dxf"));
  }
}

TEST(TinCommand, InputProblems) {
  ScratchFolder folder;
  CliResult result = RunCli(folder, {"tin", folder / "missing.dxf", "-o", folder / "out.dxf"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Error opening file!\n");

  // A DXF file that opens but holds no points is told apart from one that cannot be opened: the
  // status is the same, the message is not.
  WriteBytes(folder / "empty.dxf", DxfText().Text());
  result = RunCli(folder, {"tin", folder / "empty.dxf", "-o", folder / "out.dxf"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Aborting - Input Data not Loaded!\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "out.dxf"));

  // From here the input is good, so status 2 comes from the arguments alone.
  WriteBytes(folder / "in.dxf", SquareInput());
  result = RunCli(folder, {"tin", folder / "in.dxf", "-o", folder / "out.dxf", "--xyz", folder / "g.xyz"});
  EXPECT_EQ(result.status, 2);  // a grid file needs --grid
  result = RunCli(folder, {"tin", folder / "in.dxf", "-o", folder / "out.dxf", "--seed", "-3"});
  EXPECT_EQ(result.status, 2);
  // The output path is required.
  result = RunCli(folder, {"tin", folder / "in.dxf"});
  EXPECT_EQ(result.status, 2);
}

}  // namespace
}  // namespace varnelo::testing
