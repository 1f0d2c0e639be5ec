/*
 * Runs the tin command with a grid over a small square and holds the GeoTIFF and ASCII grid it
 * writes against the nodes of the .xyz file from the same run. The .xyz is the yardstick: its node
 * count and its heights outside the square are checked first, then the rasters are compared with
 * those nodes. The other tests cover the JSON without raster options, a raster that cannot be
 * written, and options that are refused. Each case has a scratch folder of its own, so a file
 * found there comes from that case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/common/CliRun.h"
#include "tests/common/RasterRead.h"

namespace varnelo::testing {
namespace {

// A 10 x 10 square with a vertex inside; the grid from (-5, -5) to (15, 15) at 2.5 reaches
// past the square on every side and has nodes on its outline.
std::string SquareInput() {
  return DxfText()
      .Point(0, 0, 100)
      .Point(10, 0, 101)
      .Point(10, 10, 102)
      .Point(0, 10, 103)
      .Point(4, 6, 110)
      .Text();
}

// The seed is fixed so that two runs with these arguments can be compared byte for byte. The range
// is 20 wide at a resolution of 2.5, which gives 20 / 2.5 = 8 nodes a side and the 64 nodes the
// tests expect.
std::vector<std::string> TinArguments(const ScratchFolder& folder) {
  return {"tin", folder / "in.dxf", "-o",    folder / "out.dxf", "--seed", "1", "--grid", "--resolution",
          "2.5", "--lower-left",    "-5,-5", "--upper-right",    "15,15"};
}

// The comparisons are strict, so a node on the outline, such as (0, 10), counts as inside. The
// count of 25 nodes within the square depends on that.
bool OutsideTheSquare(const Vector3& node) {
  return node.x < 0 || node.x > 10 || node.y < 0 || node.y > 10;
}

TEST(GridRasterCommand, RastersHoldTheXyzNodes) {
  struct Case {
    const char* name;
    std::optional<std::string> noData;
  };
  // NODATA 0 is a case of its own because 0 is also an ordinary height: a given value of 0 must
  // still be told apart from no value at all.
  const Case cases[] = {{"without NODATA", std::nullopt}, {"NODATA -9999", "-9999"}, {"NODATA 0", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    WriteBytes(folder / "in.dxf", SquareInput());
    std::vector<std::string> args = TinArguments(folder);
    // Copied before the raster options are added, for the comparison run at the end of the case.
    const std::vector<std::string> plainArgs = args;
    args.insert(args.end(), {"--geotiff", folder / "g.tif", "--asc", folder / "g.asc", "--json"});
    if (c.noData) {
      args.push_back("--nodata");
      args.push_back(*c.noData);
    }
    const CliResult result = RunCli(folder, args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("\"raster\":"), std::string::npos) << result.out;
    // Kept in memory because the comparison run below writes to the same out.xyz.
    const std::string xyz = ReadBytes(folder / "out.xyz");
    const std::vector<Vector3> nodes = ReadXyzNodes(xyz);
    ASSERT_EQ(nodes.size(), 64u);

    int outside = 0;
    for (const Vector3& node : nodes) {
      if (!OutsideTheSquare(node)) continue;
      ++outside;
      // Without a NODATA value the height of an outside node is not pinned here; the rasters are
      // still compared with whatever the .xyz holds.
      if (c.noData) {
        EXPECT_EQ(node.z, std::stod(*c.noData)) << node.x << " " << node.y;
      }
    }
    EXPECT_EQ(outside, 64 - 25);  // 5 x 5 nodes on or in the square

    for (const char* name : {"g.tif", "g.asc"}) {
      SCOPED_TRACE(name);
      const ReadRaster raster = OpenRaster(folder / name);
      // The .xyz has six decimals: positions and heights agree to its rounding.
      ExpectRasterHoldsNodes(raster, nodes, 8, 5e-7, 5e-7);
      if (c.noData) {
        // An ASSERT, since the next line dereferences the optional.
        ASSERT_TRUE(raster.noData.has_value());
        EXPECT_EQ(*raster.noData, std::stod(*c.noData));
      } else {
        EXPECT_FALSE(raster.noData.has_value());
      }
    }

    // Without the raster options the .xyz is the same file; the NODATA option changes it
    // only where no face holds the node (checked above).
    if (!c.noData) {
      // Runs in the same folder and replaces out.xyz, so the bytes read back are those of the run
      // without rasters.
      const CliResult plain = RunCli(folder, plainArgs);
      ASSERT_EQ(plain.status, 0) << plain.err;
      EXPECT_EQ(ReadBytes(folder / "out.xyz"), xyz);
    }
  }
}

TEST(GridRasterCommand, WithoutTheOptionsTheJsonIsAsBefore) {
  ScratchFolder folder;
  WriteBytes(folder / "in.dxf", SquareInput());
  std::vector<std::string> args = TinArguments(folder);
  args.push_back("--json");
  const CliResult result = RunCli(folder, args);
  ASSERT_EQ(result.status, 0) << result.err;
  // Searches for the bare word, so a raster key of whatever spelling around it would be found.
  EXPECT_EQ(result.out.find("raster"), std::string::npos);
}

// A raster that fails costs exit status 1 and one line on stderr, but the TIN and the .xyz must
// still be there and complete.
TEST(GridRasterCommand, AFailedRasterIsOneLineAfterTheOtherFiles) {
  struct Case {
    const char* option;
    const char* file;
    const char* message;
  };
  // Nothing creates the folder "none" in the scratch folder, so the raster's path cannot be opened
  // for writing.
  const Case cases[] = {{"--geotiff", "none/g.tif", "Error writing GeoTIFF file: "},
                        {"--asc", "none/g.asc", "Error writing ASCII grid file: "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    ScratchFolder folder;
    WriteBytes(folder / "in.dxf", SquareInput());
    std::vector<std::string> args = TinArguments(folder);
    const std::string path = folder / c.file;
    args.push_back(c.option);
    args.push_back(path);
    args.push_back("--nodata");
    args.push_back("-9999");
    const CliResult result = RunCli(folder, args);
    EXPECT_EQ(result.status, 1);
    const std::string prefix = std::string(c.message) + path + ": ";
    // rfind with position 0 can only match at the start, so a result of 0 means that stderr begins
    // with the prefix.
    EXPECT_EQ(result.err.rfind(prefix, 0), 0u) << result.err;
    // One character beyond the prefix would be just the line end; more than that means a reason
    // was printed.
    EXPECT_GT(result.err.size(), prefix.size() + 1) << "GDAL's reason follows";
    // The first line end is also the last character, so the message is exactly one line.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_TRUE(std::filesystem::exists(folder / "out.dxf"));
    EXPECT_EQ(ReadXyzNodes(ReadBytes(folder / "out.xyz")).size(), 64u);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

// A refused option gives status 2, and the command must stop before it writes the TIN.
TEST(GridRasterCommand, RefusedOptions) {
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    bool withGrid;
  };
  const Case cases[] = {
      {"NODATA not a number", {"--nodata", "x"}, true},
      {"NODATA not finite", {"--nodata", "inf"}, true},
      {"NODATA without a grid", {"--nodata", "-9999"}, false},
      {"GeoTIFF without a grid", {"--geotiff", "g.tif"}, false},
      {"ASCII grid without a grid", {"--asc", "g.asc"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    WriteBytes(folder / "in.dxf", SquareInput());
    std::vector<std::string> args = {"tin", folder / "in.dxf", "-o", folder / "out.dxf"};
    // The cases with a bad value get --grid so that the value is the only thing wrong; the others
    // leave it out because its absence is what they test.
    if (c.withGrid) args.push_back("--grid");
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const CliResult result = RunCli(folder, args);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.dxf"));
  }
}

}  // namespace
}  // namespace varnelo::testing
