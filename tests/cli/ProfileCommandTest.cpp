/*
 * Runs the profile command over a TIN whose surface is a known plane, so that the height at each
 * station can be worked out from its x and y. The CSV is parsed into blocks, one for each line
 * followed, with the comment lines of a block kept under the same index. The tests cover a line
 * given as points, lines taken from a layer with their gaps and picture, and the refusals with
 * their exit status.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/RgbaImage.h"
#include "tests/common/CliRun.h"
#include "tests/common/PngRead.h"

namespace varnelo::testing {
namespace {

// Whole numbers of this size are exact in a double, which is why the tests may compare coordinates
// built on them with EXPECT_EQ.
constexpr double kX0 = 500000.0;
constexpr double kY0 = 5000000.0;

// A 100 x 40 rectangle at survey coordinates on the plane z = 200 + x/10 - y/20, every 20 m.
std::string Plane(const std::vector<std::pair<std::vector<Vector3>, std::string>>& polylines = {}) {
  // The steps of 20 are exact in floating point, so the loops do reach 100 and 40 and give 6 x 3 =
  // 18 points. The far corner has height 200 + 100/10 - 40/20 = 208.
  DxfText text;
  for (double dx = 0; dx <= 100; dx += 20) {
    for (double dy = 0; dy <= 40; dy += 20) text.Point(kX0 + dx, kY0 + dy, 200 + dx / 10 - dy / 20);
  }
  for (const auto& [vertices, layer] : polylines) text.Polyline(vertices, layer);
  return text.Text();
}

struct Row {
  double station, x, y, z;
};

// The rows of the CSV's blocks, split at blank lines; comments kept apart.
struct Csv {
  std::string header;
  std::vector<std::vector<Row>> blocks;
  std::vector<std::vector<std::string>> comments;
};

// A block is opened by the first line after a blank one, not by the blank line itself, so several
// blank lines in a row or one at the end add no empty block. Blocks and comments grow together and
// share their index.
Csv ReadCsv(const std::string& bytes) {
  Csv csv;
  std::size_t start = 0;
  bool first = true;
  // Starts as true so that the first line after the header opens a block without a blank line
  // before it.
  bool fresh = true;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    // The last line may lack a line end; it is then taken up to the end of the bytes.
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    start = end + 1;
    if (first) {
      csv.header = line;
      first = false;
      continue;
    }
    if (line.empty()) {
      fresh = true;
      continue;
    }
    if (fresh) {
      csv.blocks.emplace_back();
      csv.comments.emplace_back();
      fresh = false;
    }
    if (line[0] == '#') {
      csv.comments.back().push_back(line);
      continue;
    }
    Row row{};
    // An EXPECT, because ASSERT cannot be used in a function that returns a value. A line that
    // does not parse fails the test but still adds a row, with zeros where nothing was read.
    EXPECT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf", &row.station, &row.x, &row.y, &row.z), 4) << line;
    csv.blocks.back().push_back(row);
  }
  return csv;
}

// The line runs from 5 to 95 along x at a constant y, so it is 90 long and a station is simply x -
// kX0 - 5.
TEST(ProfileCommand, StationsOnThePlaneAlongPoints) {
  ScratchFolder folder;
  WriteBytes(folder / "plane.dxf", Plane());
  const std::string csvPath = folder / "profile.csv";
  const std::string points = std::to_string(kX0 + 5) + "," + std::to_string(kY0 + 10) + "," +
                             std::to_string(kX0 + 95) + "," + std::to_string(kY0 + 10);
  const CliResult result = RunCli(folder, {"profile", folder / "plane.dxf", "--points", points, "-o", csvPath,
                                           "--every", "25", "--seed", "1"});
  ASSERT_EQ(result.status, 0) << result.err;
  const Csv csv = ReadCsv(ReadBytes(csvPath));
  EXPECT_EQ(csv.header, "station,x,y,z");
  ASSERT_EQ(csv.blocks.size(), 1u);
  EXPECT_EQ(csv.comments[0], (std::vector<std::string>{"# line 1: --points"}));
  const std::vector<Row>& rows = csv.blocks[0];
  // The spacing of 25 and the ends alone give the five stations 0, 25, 50, 75 and 90, so this
  // needs stations at other places along the line as well.
  ASSERT_GE(rows.size(), 10u);
  EXPECT_EQ(rows.front().station, 0);
  EXPECT_EQ(rows.front().x, kX0 + 5);
  EXPECT_EQ(rows.back().station, 90);
  EXPECT_EQ(rows.back().x, kX0 + 95);
  // One flag for each multiple of 25 below the length of 90. They are compared exactly: a station
  // at a multiple must not carry a rounding error.
  bool every[4] = {};
  for (const Row& r : rows) {
    // Holds at each row, not just at the input points: at the start it gives 200 + 5/10 - 10/20 =
    // 200.
    EXPECT_NEAR(r.z, 200 + (r.x - kX0) / 10 - (r.y - kY0) / 20, 1e-9);
    EXPECT_EQ(r.y, kY0 + 10);
    EXPECT_NEAR(r.station, r.x - kX0 - 5, 1e-9);
    for (int k = 0; k < 4; ++k) every[k] = every[k] || r.station == 25.0 * k;
  }
  EXPECT_TRUE(every[0] && every[1] && every[2] && every[3]);
  EXPECT_EQ(result.out, "Profiles: 1\nStations: " + std::to_string(rows.size()) + "\n");
}

TEST(ProfileCommand, EachPolylineOfTheLayerIsABlockAndGapsAreNamed) {
  ScratchFolder folder;
  // The first line runs from off the TIN on the left to off it on the right; the second lies
  // on it from end to end. A third on another layer is left out.
  WriteBytes(folder / "plane.dxf",
             Plane({{{{kX0 - 10, kY0 + 30, 0}, {kX0 + 110, kY0 + 30, 0}}, "CL"},
                    {{{kX0 + 10, kY0 + 5, 0}, {kX0 + 10, kY0 + 35, 0}, {kX0 + 40, kY0 + 35, 0}}, "CL"},
                    {{{kX0 + 50, kY0 + 5, 0}, {kX0 + 60, kY0 + 5, 0}}, "OTHER"}}));
  const std::string csvPath = folder / "profile.csv";
  const std::string png = folder / "profile.png";
  const CliResult result = RunCli(folder, {"profile", folder / "plane.dxf", "--line", "CL", "-o", csvPath,
                                           "--png", png, "--size", "400x200", "--seed", "1"});
  ASSERT_EQ(result.status, 0) << result.err;
  const Csv csv = ReadCsv(ReadBytes(csvPath));
  ASSERT_EQ(csv.blocks.size(), 2u);
  // The line starts 10 to the left of the rectangle, so it enters at 10 and leaves at 10 + 100 =
  // 110, short of its full length of 120. Stations count from the start of the line, not from the
  // edge of the TIN.
  EXPECT_EQ(csv.comments[0], (std::vector<std::string>{"# line 1: layer CL", "# enters the TIN at station 10",
                                                       "# leaves the TIN at station 110"}));
  // A line that stays on the TIN gets no comment about entering or leaving.
  EXPECT_EQ(csv.comments[1], (std::vector<std::string>{"# line 2: layer CL"}));
  EXPECT_EQ(csv.blocks[0].front().station, 10);
  EXPECT_EQ(csv.blocks[0].back().station, 110);
  // The second line's bend is a station, at its distance along the line.
  bool bend = false;
  for (const Row& r : csv.blocks[1]) bend = bend || (r.station == 30 && r.x == kX0 + 10 && r.y == kY0 + 35);
  EXPECT_TRUE(bend);
  // 30 up to the bend and 30 across.
  EXPECT_EQ(csv.blocks[1].back().station, 60);

  RgbaImage image;
  ASSERT_TRUE(ReadPngFile(png, image));
  EXPECT_EQ(image.m_width, 400);
  EXPECT_EQ(image.m_height, 200);
}

// Problems with the arguments end with status 2, problems with the input's content or existence
// with status 1. The message is looked for anywhere in stderr, so text around it may change
// without breaking a case.
TEST(ProfileCommand, RefusalsAndFailures) {
  ScratchFolder folder;
  WriteBytes(folder / "plane.dxf", Plane());
  const std::string input = folder / "plane.dxf";
  const std::string out = folder / "out.csv";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"no line", {"profile", input, "-o", out}, 2, "--line LAYER or --points"},
      {"both lines", {"profile", input, "-o", out, "--line", "CL", "--points", "0,0,1,1"}, 2, "excludes"},
      {"one point", {"profile", input, "-o", out, "--points", "0,0"}, 2, "at least two points"},
      {"a point that is no number", {"profile", input, "-o", out, "--points", "0,0,1,x"}, 2, "numbers"},
      {"a spacing of 0", {"profile", input, "-o", out, "--points", "0,0,1,1", "--every", "0"}, 2, "--every"},
      {"a layer without polylines",
       {"profile", input, "-o", out, "--line", "NONE"},
       1,
       "No polylines on the line layers: NONE"},
      {"an input that is not there",
       {"profile", folder / "missing.dxf", "-o", out, "--points", "0,0,1,1"},
       1,
       "Error opening file!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliResult result = RunCli(folder, c.args);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace varnelo::testing
