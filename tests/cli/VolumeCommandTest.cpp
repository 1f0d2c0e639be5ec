/*
 * Runs the volume command on small surfaces whose fill, cut and areas can be worked out by hand,
 * and compares its JSON, CSV, plain text, raster, image, messages and exit status with those
 * figures. The helpers build DXF text, write it to the test's scratch folder and hand back the
 * path that goes into the command line, so inputs must be written before the run. The expected
 * numbers are matched to report fields by position, through one shared list of keys that also
 * gives the order of the CSV columns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "render/RgbaImage.h"
#include "tests/common/CliRun.h"
#include "tests/common/PngRead.h"
#include "tests/common/RasterRead.h"

namespace varnelo::testing {
namespace {

constexpr double kX0 = 500000.0;
constexpr double kY0 = 5000000.0;

// The points of a 100 m square (plus its middle) at survey coordinates, heights z(dx, dy).
template <typename Height>
DxfText Square(Height z) {
  // Heights are computed from the offsets 0 to 100, not from the survey coordinates. The 3 x 3
  // points are the 9 vertices that the reports are checked for.
  DxfText text;
  for (const double dx : {0.0, 50.0, 100.0}) {
    for (const double dy : {0.0, 50.0, 100.0}) text.Point(kX0 + dx, kY0 + dy, z(dx, dy));
  }
  return text;
}

// A closed LWPOLYLINE (flag 1) at an elevation: DxfText's polylines are open.
std::string ClosedRing(const std::vector<std::pair<double, double>>& corners, double z,
                       const std::string& layer) {
  // Group 90 is the number of corners, 70 the closed flag and 38 the elevation. As the flag closes
  // the ring, callers must not repeat the first corner.
  std::string text = "  0\nLWPOLYLINE\n100\nAcDbEntity\n  8\n" + layer + "\n100\nAcDbPolyline\n 90\n" +
                     std::to_string(corners.size()) + "\n 70\n1\n 38\n" + std::to_string(z) + "\n";
  for (const auto& [x, y] : corners)
    text += " 10\n" + std::to_string(x) + "\n 20\n" + std::to_string(y) + "\n";
  return text;
}

std::string WithEntities(const std::string& dxf, const std::string& entities) {
  // The new entities go in just before the last ENDSEC, so the entities section has to be the last
  // one in the text. If there is no ENDSEC, end is npos and the second substr throws.
  const std::size_t end = dxf.rfind("  0\nENDSEC");
  return dxf.substr(0, end) + entities + dxf.substr(end);
}

std::string Write(const ScratchFolder& folder, const std::string& name, const std::string& text) {
  const std::string path = folder / name;
  WriteBytes(path, text);
  return path;
}

const char* const kKeys[] = {"fill", "cut", "net", "fill_area", "cut_area", "region_area", "top_area_3d"};

// Takes the expected values in the order of kKeys. A shorter list leaves the remaining keys
// unchecked; a longer one would read past the array.
void ExpectFigures(const nlohmann::json& report, const std::vector<double>& expected) {
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The key is checked first because [] on a const JSON object must not be given a missing key.
    // A failure here leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(report.contains(kKeys[i])) << kKeys[i];
    // The tolerance is relative, but at least 1e-6, so that an expected 0 such as a balanced net
    // can still be met.
    EXPECT_NEAR(report[kKeys[i]].get<double>(), expected[i], 1e-6 * std::max(1.0, std::fabs(expected[i])))
        << kKeys[i];
  }
}

TEST(VolumeCommand, PlaneAgainstALevelInJsonAndCsv) {
  ScratchFolder folder;
  const std::string top =
      Write(folder, "top.dxf", Square([](double x, double) { return 10 + 0.1 * x; }).Text());
  const std::string csv = folder / "volumes.csv";
  const CliResult result =
      RunCli(folder, {"volume", top, "--base-level", "12", "--json", "--csv", csv, "--seed", "1"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const nlohmann::json report = nlohmann::json::parse(result.out);
  // Top less level is 0.1 x - 2, which is zero at x = 20. Cut is a wedge 20 long and 2 deep, 20 *
  // 2 / 2 * 100 = 2000; fill is 80 long and 8 high, 80 * 8 / 2 * 100 = 32000. The sloping area is
  // the flat one times sqrt(1 + 0.1^2).
  ExpectFigures(report, {32000, 2000, 30000, 8000, 2000, 10000, 10000 * std::sqrt(1.01)});
  EXPECT_EQ(report["base_level"], 12);
  EXPECT_EQ(report["top"]["vertices"], 9);

  // The CSV: the same names as columns, and numbers that read back as the JSON's.
  std::vector<std::string> lines;
  const std::string bytes = ReadBytes(csv);
  for (std::size_t from = 0, end = 0; from < bytes.size(); from = end + 1) {
    // The min covers a last line without a newline, where find returns npos.
    end = std::min(bytes.find('\n', from), bytes.size());
    lines.push_back(bytes.substr(from, end - from));
  }
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "fill,cut,net,fill_area,cut_area,region_area,top_area_3d");
  std::size_t from = 0;
  for (const char* key : kKeys) {
    const std::size_t comma = std::min(lines[1].find(',', from), lines[1].size());
    // Compared exactly, so the CSV must be written with enough digits to give back the same
    // double.
    EXPECT_EQ(std::stod(lines[1].substr(from, comma - from)), report[key].get<double>()) << key;
    from = comma + 1;
  }
}

TEST(VolumeCommand, TwoSurfacesWithinABoundaryWithAHole) {
  ScratchFolder folder;
  // The top x/10, the base y/10; fill below the diagonal, cut above it. The boundary: the
  // square [10, 90]^2 less [30, 50]^2, rings at the top's own heights so that they change
  // nothing when welded in.
  const auto topHeight = [](double x, double) { return 0.1 * x; };
  DxfText topText = Square(topHeight);
  std::string entities;
  const auto ring = [&](double lo, double hi) {
    // Corners of the ring as points too, so the ring's vertices weld to points of the plane.
    for (const auto& [dx, dy] : {std::pair{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}})
      topText.Point(kX0 + dx, kY0 + dy, topHeight(dx, dy));
    // The polylines have elevation 0 while the points at their corners have the top's heights. The
    // expected figures hold only if the points' heights win.
    entities +=
        ClosedRing({{kX0 + lo, kY0 + lo}, {kX0 + hi, kY0 + lo}, {kX0 + hi, kY0 + hi}, {kX0 + lo, kY0 + hi}},
                   0.0, "SITE");
  };
  ring(10, 90);
  // This ring lies inside the first and so cuts a hole. Both calls must come before topText and
  // entities are put together below.
  ring(30, 50);
  const std::string top = Write(folder, "top.dxf", WithEntities(topText.Text(), entities));
  const std::string base = Write(folder, "base.dxf", Square([](double, double y) { return 0.1 * y; }).Text());
  // Over the square [10, 90]^2: fill = cut = 0.1 * 80^3 / 6; the hole [30, 50]^2 lies on the
  // diagonal and takes 0.1 * 20^3 / 6 of each.
  const double each = 0.1 * (80.0 * 80 * 80 - 20.0 * 20 * 20) / 6;
  const double half = (6400.0 - 400.0) / 2;
  const CliResult result =
      RunCli(folder, {"volume", top, "--base", base, "--boundary", "SITE", "--json", "--seed", "1"});
  ASSERT_EQ(result.status, 0) << result.err;
  const nlohmann::json report = nlohmann::json::parse(result.out);
  ExpectFigures(report, {each, each, 0, half, half, 6000});
  EXPECT_EQ(report["boundary_rings"], 2);
  EXPECT_EQ(report["base"]["vertices"], 9);

  // Plain text: the same figures, rounded.
  const CliResult text = RunCli(folder, {"volume", top, "--base", base, "--boundary", "SITE", "--seed", "1"});
  ASSERT_EQ(text.status, 0) << text.err;
  char expected[256];
  std::snprintf(expected, sizeof expected,
                "Fill: %.3f\nCut: %.3f\nNet: %.3f\nFill area: %.3f\nCut area: %.3f\nRegion area: %.3f\n",
                each, each, 0.0, half, half, 6000.0);
  EXPECT_EQ(text.out.substr(0, std::string(expected).size()), expected);
}

TEST(VolumeCommand, DifferenceGridAndCutFillMap) {
  ScratchFolder folder;
  const std::string top =
      Write(folder, "top.dxf", Square([](double x, double) { return 10 + 0.1 * x; }).Text());
  const std::string tif = folder / "difference.tif";
  const std::string png = folder / "map.png";
  const CliResult result =
      RunCli(folder, {"volume", top, "--base-level", "12", "--difference", tif, "--resolution", "10", "--png",
                      png, "--size", "200x150", "--seed", "1"});
  ASSERT_EQ(result.status, 0) << result.err;

  const ReadRaster raster = OpenRaster(tif);
  ASSERT_TRUE(raster.opened);
  // Nodes lie on both edges of the square: 100 / 10 steps plus one makes 11. The values run from
  // -2 at x = 0 to 8 at x = 100.
  EXPECT_EQ(raster.columns, 11);
  EXPECT_EQ(raster.rows, 11);
  ASSERT_TRUE(raster.noData.has_value());
  EXPECT_EQ(*raster.noData, -9999);
  for (int row = 0; row < raster.rows; ++row) {
    for (int column = 0; column < raster.columns; ++column) {
      const double x = raster.CentreX(column, row) - kX0;
      EXPECT_NEAR(raster.At(column, row), 0.1 * x - 2, 1e-9) << column << " " << row;
    }
  }

  RgbaImage image;
  ASSERT_TRUE(ReadPngFile(png, image));
  EXPECT_EQ(image.m_width, 200);
  EXPECT_EQ(image.m_height, 150);
  // The square fills the height less the margins; fill (blue) on its right, cut (red) at its
  // left edge, where x < 20.
  const std::uint32_t right = image.At(90, 75);
  const std::uint32_t left = image.At(24, 75);
  EXPECT_GT(BlueOf(right), RedOf(right) + 60) << std::hex << right;
  EXPECT_GT(RedOf(left), BlueOf(left) + 20) << std::hex << left;
}

TEST(VolumeCommand, RefusalsAndFailures) {
  ScratchFolder folder;
  const std::string top = Write(folder, "top.dxf", Square([](double, double) { return 1.0; }).Text());
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* message;  // part of stderr
  };
  // Status 2 is for a wrong command line, 1 for a file that cannot be opened, and 0 for a run that
  // finishes with a warning. The whole table is built before the loop, so far.dxf exists by the
  // time its case runs.
  const Case cases[] = {
      {"neither base", {"volume", top}, 2, "--base BASE_INPUT or --base-level Z"},
      {"both bases", {"volume", top, "--base", top, "--base-level", "0"}, 2, "excludes"},
      {"a difference without its resolution",
       {"volume", top, "--base-level", "0", "--difference", folder / "d.tif"},
       2,
       "--resolution"},
      {"a level that is no number", {"volume", top, "--base-level", "high"}, 2, "--base-level"},
      {"a top that is not there",
       {"volume", folder / "missing.dxf", "--base-level", "0"},
       1,
       "Error opening file!"},
      {"a base that is not there",
       {"volume", top, "--base", folder / "missing.dxf"},
       1,
       "Error opening file!"},
      {"a boundary layer without rings",
       {"volume", top, "--base-level", "0", "--boundary", "NONE"},
       0,
       "warning: No closed polylines on the boundary layers: NONE"},
      {"surfaces apart",
       {"volume", top, "--base",
        Write(folder, "far.dxf", DxfText().Point(0, 0, 0).Point(1, 0, 0).Point(0, 1, 0).Text())},
       0,
       "warning: The surfaces do not overlap"},
      {"a CSV that cannot be written",
       {"volume", top, "--base-level", "0", "--csv", folder / "no/such/folder.csv"},
       1,
       "Error opening file!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliResult result = RunCli(folder, c.args);
    EXPECT_EQ(result.status, c.status) << result.err;
    // Searched for in stderr even when the status is 0, so warnings must not go to stdout.
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace varnelo::testing
