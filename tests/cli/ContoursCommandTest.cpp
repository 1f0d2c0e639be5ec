/*
 * Runs the contours command and judges it by its exit status, its printed text and the DXF it
 * writes. Two small surfaces whose contours can be worked out by hand, a pyramid and a kite, are
 * written to a scratch folder, passed to RunCli and read back through DxfParser. The sample file
 * has no expected figures here, so its run is only compared with a second run that adds
 * --generalize. The last test separates refused option values, which end with status 2, from files
 * that cannot be opened, which end with status 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dxf/DxfParser.h"
#include "tests/common/CliRun.h"

namespace varnelo::testing {
namespace {

// The pyramid stands far from the origin, as surveyed coordinates do. Near 5,000,000 a double
// still resolves about 1e-9, so the 1e-6 tolerances below leave room for rounding.
constexpr double kX0 = 500000.0;
constexpr double kY0 = 5000000.0;

// A square pyramid 10 m high on a 40 m base: four faces about the summit.
std::string Pyramid(const ScratchFolder& folder) {
  const std::string path = folder / "pyramid.dxf";
  DxfText text;
  text.Point(kX0, kY0, 0).Point(kX0 + 40, kY0, 0).Point(kX0 + 40, kY0 + 40, 0).Point(kX0, kY0 + 40, 0);
  text.Point(kX0 + 20, kY0 + 20, 10);
  WriteBytes(path, text.Text());
  return path;
}

TEST(ContoursCommand, PyramidGivesClosedRingsOnTheirLayers) {
  ScratchFolder folder;
  const std::string output = folder / "contours.dxf";
  const CliResult result =
      RunCli(folder, {"contours", Pyramid(folder), "-o", output, "--interval", "2.5", "--index-every", "2"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Contours: 3\nContour vertices: 12\n");
  EXPECT_EQ(result.err, "");

  DxfParser parser(output);
  PolylineList lines;
  ASSERT_TRUE(parser.ReadPolylines(lines));
  EXPECT_EQ(parser.m_errorText, "");
  // 0 has nothing below it and 10 nothing above the summit: 2.5, 5 and 7.5 remain.
  ASSERT_EQ(lines.size(), 3u);
  // Level 5 is the second multiple of 2.5, so with --index-every 2 it alone goes to the index
  // layer; 2.5 and 7.5 are the first and third. The order also requires the contours to be written
  // from the lowest level up.
  const char* layers[] = {"CONTOURS", "CONTOURS_INDEX", "CONTOURS"};
  for (std::size_t i = 0; i < 3; ++i) {
    const double level = 2.5 * static_cast<double>(i + 1);
    EXPECT_EQ(lines[i]->m_layer, layers[i]);
    // Each ring crosses the four spokes once, hence 4 vertices and the 12 printed above. The
    // closing side is not a repeated fifth vertex but the closed flag checked further down.
    ASSERT_EQ(lines[i]->m_vertices.size(), 4u);
    for (const Vector3& v : lines[i]->m_vertices) {
      // Exact equality holds because 2.5, 5 and 7.5 have exact binary forms.
      EXPECT_EQ(v.z, level);
      // On the spokes to the corners, a quarter of the way up for each 2.5 m.
      const double reach = 20.0 * (1.0 - level / 10.0);
      // At level 2.5 the reach is 20 * 0.75 = 15, at 5 it is 10 and at 7.5 it is 5. The absolute
      // value lets one check serve all four corners, whatever vertex the ring starts at.
      EXPECT_NEAR(std::fabs(v.x - kX0 - 20.0), reach, 1e-6);
      EXPECT_NEAR(std::fabs(v.y - kY0 - 20.0), reach, 1e-6);
    }
  }
  const std::string bytes = ReadBytes(output);
  EXPECT_EQ(CountLines(bytes, "AcDbPolyline"), 3);
  // Each one closed: flag 1 just before its elevation.
  std::size_t closed = 0;
  for (std::size_t at = bytes.find("70\r\n1\r\n38\r\n"); at != std::string::npos;
       at = bytes.find("70\r\n1\r\n38\r\n", at + 1))
    ++closed;
  EXPECT_EQ(closed, 3u);
}

TEST(ContoursCommand, GeneralizeThinsTheSampleContours) {
  ScratchFolder folder;
  // Both runs share the interval and the seed, so --generalize is the only option that can change
  // the figures.
  const std::vector<std::string> common = {"contours", SamplePath(), "--interval", "2",
                                           "--seed",   "1",          "--json"};
  std::vector<std::string> plain = common;
  plain.insert(plain.end(), {"-o", folder / "plain.dxf"});
  std::vector<std::string> thinned = common;
  thinned.insert(thinned.end(), {"-o", folder / "thinned.dxf", "--generalize", "0.5"});
  const CliResult a = RunCli(folder, plain);
  const CliResult b = RunCli(folder, thinned);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  // Without this, two runs that found no contours would pass the equality below.
  EXPECT_GT(JsonInt(a.out, "contours"), 0);
  EXPECT_EQ(JsonInt(a.out, "contours"), JsonInt(b.out, "contours"));
  EXPECT_LT(JsonInt(b.out, "contour_vertices"), JsonInt(a.out, "contour_vertices"));
  // A count of zero would also be less than the plain one, so thinning must be shown to leave
  // vertices behind.
  EXPECT_GT(JsonInt(b.out, "contour_vertices"), 0);
}

std::string Kite(const ScratchFolder& folder) {
  const std::string path = folder / "kite.dxf";
  WriteBytes(path, KerbKite());
  return path;
}

// The contours at 5 of the kite with and without its kerb as a breakline (KerbKite).
TEST(ContoursCommand, BreaklinesMakeTheContoursFollowTheConstrainedTin) {
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    bool alongTheKerb;  // both contours parallel to the kerb, else across it
    long segments;      // -1: no breakline figures in the JSON
    const char* warning;
  };
  // Layer names match by case: "kerb" does not find the layer "Kerb". That run still succeeds, but
  // it warns, reports 0 segments and gives the same contours as a run without breaklines.
  const Case cases[] = {
      {"no breaklines", {}, false, -1, ""},
      {"the kerb's layer", {"--breaklines", "Kerb"}, true, 1, ""},
      {"a layer without polylines",
       {"--breaklines", "kerb"},
       false,
       0,
       "warning: Breakline layers without polylines: kerb\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    const std::string output = folder / "contours.dxf";
    std::vector<std::string> args = {"contours", Kite(folder), "-o",     output, "--interval",
                                     "5",        "--json",     "--seed", "1"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const CliResult result = RunCli(folder, args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, c.warning);
    EXPECT_EQ(JsonInt(result.out, "breakline_segments"), c.segments) << result.out;
    // JsonInt is expected to give -1 for a figure that is not in the JSON, which tells "no
    // breaklines asked for" from "asked for, and none crossed or failed".
    EXPECT_EQ(JsonInt(result.out, "breakline_crossings"), c.segments < 0 ? -1 : 0);
    EXPECT_EQ(JsonInt(result.out, "breakline_failed"), c.segments < 0 ? -1 : 0);
    EXPECT_EQ(result.out.find("\"breaklines\":") != std::string::npos, c.segments >= 0);
    EXPECT_EQ(JsonInt(result.out, "contours"), 2);

    DxfParser parser(output);
    PolylineList lines;
    ASSERT_TRUE(parser.ReadPolylines(lines));
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) {
      ASSERT_EQ(line->m_vertices.size(), 2u);
      const Vector3& a = line->m_vertices[0];
      const Vector3& b = line->m_vertices[1];
      EXPECT_EQ(a.z, 5.0);
      // The kerb runs along x. With it held as an edge, each contour keeps one y, 1.5 to a side,
      // and is 10 long; without it, each keeps one x and is 3 long. Differences are taken as
      // absolute values because a line may start at either end.
      if (c.alongTheKerb) {
        EXPECT_NEAR(std::fabs(a.y), 1.5, 1e-9);
        EXPECT_NEAR(b.y, a.y, 1e-9);
        EXPECT_NEAR(std::fabs(a.x - b.x), 10.0, 1e-9);
      } else {
        EXPECT_NEAR(b.x, a.x, 1e-9);
        EXPECT_NEAR(std::fabs(a.y - b.y), 3.0, 1e-9);
      }
    }
  }
}

TEST(ContoursCommand, RefusedValuesAndMissingFiles) {
  ScratchFolder folder;
  const std::string input = Pyramid(folder);
  const std::string output = folder / "out.dxf";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  // Each message is searched for as a part of stderr, so the shorter ones only require that the
  // option is named. For the last case, 10 m of height at 1e-9 would mean some 10,000,000,000
  // levels.
  const Case cases[] = {
      {"zero interval", {"--interval", "0"}, 2, "--interval: needs a number above 0"},
      {"negative interval", {"--interval", "-1"}, 2, "--interval: needs a number above 0"},
      {"interval not a number", {"--interval", "abc"}, 2, "--interval"},
      {"no interval", {}, 2, "missing option --interval"},
      {"index every zero", {"--interval", "1", "--index-every", "0"}, 2, "--index-every"},
      {"zero tolerance", {"--interval", "1", "--generalize", "0"}, 2, "--generalize: needs a number above 0"},
      {"too many levels", {"--interval", "1e-9"}, 2, "Too many contour levels for the interval."},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"contours", input, "-o", output};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult result = RunCli(folder, args);
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << ": " << result.err;
  }
  // All cases share one output path, so a single check after the loop shows that none of them left
  // a file.
  EXPECT_FALSE(std::filesystem::exists(output));

  const CliResult missing =
      RunCli(folder, {"contours", folder / "none.dxf", "-o", output, "--interval", "1"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Error opening file!\n");
  // The input is good here and the folder of the output does not exist, so the failure comes from
  // opening the file to write.
  const CliResult unwritable =
      RunCli(folder, {"contours", input, "-o", folder / "no-folder/out.dxf", "--interval", "1"});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("Error opening file!"), std::string::npos) << unwritable.err;
}

}  // namespace
}  // namespace varnelo::testing
