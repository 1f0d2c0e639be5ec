/*
 * Runs the render command and judges the PNG it writes by its pixels: colours at chosen places,
 * counts of one exact colour, and the picture's size. The expected colours come from the scene's
 * default options and the ramp's own table, so a change of a default carries over to the tests.
 * The further tests cover contours and breaklines, inputs that make no face, refused options, and
 * failures in which an existing picture must survive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "render/ColourRamp.h"
#include "render/LabelFont.h"
#include "render/Scene.h"
#include "tests/common/CliRun.h"
#include "tests/common/PngRead.h"
#include "tests/render/RenderTestSupport.h"

namespace varnelo::testing {
namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// read the caller still gets an image, so a caller that addresses fixed pixels asserts the size
// first.
RgbaImage ReadPicture(const std::string& path) {
  RgbaImage image;
  EXPECT_TRUE(ReadPngFile(path, image)) << path;
  return image;
}

// The ramp's table is the same for every height range: its colours, unshaded, are what the
// legend's bar shows.
const ColourRamp kRamp(0.0, 1.0);

bool IsRampEntry(std::uint32_t pixel) {
  // Built once, on the first call, since the test asks about hundreds of thousands of pixels. The
  // loop includes kSteps itself, so the table has kSteps + 1 entries.
  static const std::set<std::uint32_t> entries = [] {
    std::set<std::uint32_t> made;
    for (int i = 0; i <= ColourRamp::kSteps; ++i) made.insert(kRamp.Entry(i));
    return made;
  }();
  return entries.count(pixel) > 0;
}

TEST(RenderCommand, SamplePictureShowsTheTinAndTheLegend) {
  ScratchFolder folder;
  const CliResult result =
      RunCli(folder, {"render", SamplePath(), "-o", folder / "sample.png", "--seed", "1"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  // scripts/setup installs the font; without it the legend has no labels, and says so.
  const bool font = !FindLabelFontFile().empty();
  EXPECT_EQ(result.err, font ? "" : "warning: no font found (DejaVu Sans): the legend has no labels\n");
  const RgbaImage image = ReadPicture(folder / "sample.png");
  ASSERT_EQ(image.m_width, 1600);
  ASSERT_EQ(image.m_height, 1200);
  // The top-right corner is left out because the legend is drawn there.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1599, 1199}, std::pair{0, 1199}}) {
    EXPECT_EQ(image.At(x, y), kSceneBackground) << x << "," << y;
  }
  // Inside the TIN, away from the legend: shaded ramp colours but for the few pixels of the
  // points and contours over it.
  int shaded = 0;
  for (int y = 580; y < 620; ++y) {
    for (int x = 680; x < 720; ++x) shaded += test::IsShadedRampColour(image.At(x, y), kRamp) ? 1 : 0;
  }
  // At least 80 % of the window: more than 1280 of its 1600 pixels.
  EXPECT_GT(shaded, 40 * 40 * 8 / 10);

  // The legend in the top-right corner: a column of the ramp's own colours for most of 40 %
  // of the height, labels in dark ink to the right of it.
  int barColumn = -1;
  int barRows = 0;
  for (int x = 1300; x < 1600; ++x) {
    int rows = 0;
    for (int y = 0; y < 600; ++y) rows += IsRampEntry(image.At(x, y)) ? 1 : 0;
    // Strictly greater, so the leftmost of equally full columns is kept as the bar's column.
    if (rows > barRows) {
      barRows = rows;
      barColumn = x;
    }
  }
  // 40 % of 1200 rows is 480, and nine tenths of that is 432; the slack leaves room for rows that
  // do not show a pure ramp colour.
  EXPECT_GT(barRows, 1200 * 2 / 5 * 9 / 10);
  int ink = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = barColumn + 1; x < 1600; ++x) {
      const std::uint32_t p = image.At(x, y);
      // Ink is counted as dark grey: three equal channels below 100. Coloured pixels are not
      // counted, however dark.
      ink += RedOf(p) < 100 && RedOf(p) == GreenOf(p) && GreenOf(p) == BlueOf(p) ? 1 : 0;
    }
  }
  if (font) {
    EXPECT_GT(ink, 100);
  }
}

TEST(RenderCommand, EdgesJsonAndSize) {
  ScratchFolder folder;
  // Edge pixels are counted by this exact colour. The run without --edges shows that nothing else
  // in the picture uses it; without that the count for --edges would prove little.
  const std::uint32_t edge = SceneOptions().m_edgeColour;
  for (const bool edges : {false, true}) {
    SCOPED_TRACE(edges);
    std::vector<std::string> args = {"render",  SamplePath(), "-o", folder / "e.png", "--size",
                                     "400x300", "--seed",     "1",  "--json"};
    if (edges) args.push_back("--edges");
    const CliResult result = RunCli(folder, args);
    ASSERT_EQ(result.status, 0) << result.err;
    // These figures belong to the sample file and change with it. They fit each other: 550
    // vertices with 13 on the outline give 2 * 550 - 2 - 13 = 1085 triangles.
    EXPECT_EQ(JsonInt(result.out, "input_points"), 553);
    EXPECT_EQ(JsonInt(result.out, "vertices"), 550);
    EXPECT_EQ(JsonInt(result.out, "triangles"), 1085);
    EXPECT_EQ(JsonInt(result.out, "width"), 400);
    EXPECT_EQ(JsonInt(result.out, "height"), 300);
    for (const char* key : {"\"load\":", "\"weld\":", "\"tin\":", "\"draw\":", "\"save\":"}) {
      EXPECT_NE(result.out.find(key), std::string::npos) << key;
    }
    const RgbaImage image = ReadPicture(folder / "e.png");
    EXPECT_EQ(image.m_width, 400);
    EXPECT_EQ(image.m_height, 300);
    const auto edgePixels = std::count(image.m_pixels.begin(), image.m_pixels.end(), edge);
    if (edges) {
      // A low bar for a picture of 120000 pixels; it tells drawn from not drawn and does not pin
      // the exact number.
      EXPECT_GT(edgePixels, 2000);
    } else {
      EXPECT_EQ(edgePixels, 0);
    }
  }
}

TEST(RenderCommand, ContoursAreDrawnOnlyWhenAsked) {
  ScratchFolder folder;
  // As with the edges, the run without the option must show none of this colour for the count in
  // the other run to mean something.
  const std::uint32_t contour = SceneOptions().m_contourColour;
  for (const bool contours : {false, true}) {
    SCOPED_TRACE(contours);
    std::vector<std::string> args = {"render", SamplePath(), "-o",     folder / "c.png",
                                     "--size", "400x300",    "--seed", "1"};
    if (contours) args.insert(args.end(), {"--contours", "5"});
    const CliResult result = RunCli(folder, args);
    ASSERT_EQ(result.status, 0) << result.err;
    const RgbaImage image = ReadPicture(folder / "c.png");
    const auto contourPixels = std::count(image.m_pixels.begin(), image.m_pixels.end(), contour);
    if (contours) {
      EXPECT_GT(contourPixels, 500);
    } else {
      EXPECT_EQ(contourPixels, 0);
    }
  }
  // An interval of 0 is refused with status 2. The picture is not looked for here, because the
  // runs above have already left a c.png in the folder.
  const CliResult refused =
      RunCli(folder, {"render", SamplePath(), "-o", folder / "c.png", "--contours", "0"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("--contours: needs a number above 0"), std::string::npos) << refused.err;
}

// The contours at 5 of the kite with and without its kerb as a breakline (KerbKite): across
// the kerb, or along it.
TEST(RenderCommand, BreaklinesTurnTheContoursAlongTheKerb) {
  const std::uint32_t contour = SceneOptions().m_contourColour;
  for (const bool breaklines : {false, true}) {
    SCOPED_TRACE(breaklines);
    ScratchFolder folder;
    WriteBytes(folder / "kite.dxf", KerbKite());
    std::vector<std::string> args = {"render",     folder / "kite.dxf",
                                     "-o",         folder / "kite.png",
                                     "--size",     "400x300",
                                     "--contours", "5",
                                     "--seed",     "1",
                                     "--json"};
    if (breaklines) args.insert(args.end(), {"--breaklines", "Kerb"});
    const CliResult result = RunCli(folder, args);
    ASSERT_EQ(result.status, 0) << result.err;
    // The number of triangles is the same in both runs, so it cannot show whether the breakline
    // took effect; the direction of the contours does.
    EXPECT_EQ(JsonInt(result.out, "triangles"), 2);
    // JsonInt gives -1 for a key that is not in the output. Without --breaklines the figures must
    // be absent, not 0.
    EXPECT_EQ(JsonInt(result.out, "breakline_segments"), breaklines ? 1 : -1) << result.out;
    EXPECT_EQ(JsonInt(result.out, "breakline_crossings"), breaklines ? 0 : -1);
    EXPECT_EQ(JsonInt(result.out, "breakline_failed"), breaklines ? 0 : -1);
    EXPECT_EQ(result.out.find("\"breaklines\":") != std::string::npos, breaklines);

    // The longest run of contour pixels in one row and in one column.
    const RgbaImage image = ReadPicture(folder / "kite.png");
    // Each is the largest number of contour pixels found in a single row or column, with gaps
    // between them ignored. A contour along a row fills that row and adds only a few pixels to
    // each column, and the other way round.
    int inRow = 0, inColumn = 0;
    for (int y = 0; y < image.m_height; ++y) {
      int n = 0;
      for (int x = 0; x < image.m_width; ++x) n += image.At(x, y) == contour ? 1 : 0;
      inRow = std::max(inRow, n);
    }
    for (int x = 0; x < image.m_width; ++x) {
      int n = 0;
      for (int y = 0; y < image.m_height; ++y) n += image.At(x, y) == contour ? 1 : 0;
      inColumn = std::max(inColumn, n);
    }
    if (breaklines) {
      // The factor of 4 keeps the test clear of small changes in line width or slope.
      EXPECT_GT(inRow, 4 * inColumn) << inRow << " " << inColumn;
    } else {
      EXPECT_GT(inColumn, 4 * inRow) << inRow << " " << inColumn;
    }
  }
}

// Inputs that make no face (too few points, or all in a line): the points and polylines are
// drawn alone, without a legend.
TEST(RenderCommand, WithoutFacesPointsAndPolylinesAlone) {
  // The default colours are what the command draws with here, since no option changes them.
  const SceneOptions options;
  const struct {
    const char* name;
    std::string input;
    // The exact number of pixels in the point colour, or -1 to ask only that there are some. Two
    // points apart from each other give 9 pixels each. In the second input the polyline from (2,
    // 2) to (8, 8) passes through the point (5, 5), so there the number is left open.
    long pointPixels;
    bool polyline;
  } rows[] = {
      {"TwoPoints", DxfText().Point(500000, 5000000, 1).Point(500010, 5000005, 2).Text(), 2 * 9, false},
      {"PointsInALine",
       DxfText()
           .Point(0, 0, 1)
           .Point(5, 5, 2)
           .Point(10, 10, 3)
           .Polyline({{2, 2, 7}, {8, 8, 7}}, "CONTOURS")
           .Text(),
       -1, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ScratchFolder folder;
    WriteBytes(folder / "in.dxf", r.input);
    const CliResult result = RunCli(
        folder, {"render", folder / "in.dxf", "-o", folder / "out.png", "--size", "320x200", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(JsonInt(result.out, "triangles"), 0);
    const RgbaImage image = ReadPicture(folder / "out.png");
    ASSERT_EQ(image.m_width, 320);
    ASSERT_EQ(image.m_height, 200);
    const auto points = std::count(image.m_pixels.begin(), image.m_pixels.end(), options.m_pointColour);
    const auto lines = std::count(image.m_pixels.begin(), image.m_pixels.end(), options.m_polylineColour);
    const auto background = std::count(image.m_pixels.begin(), image.m_pixels.end(), options.m_background);
    if (r.pointPixels >= 0) {
      EXPECT_EQ(points, r.pointPixels);
    } else {
      EXPECT_GT(points, 0);
    }
    EXPECT_EQ(lines > 0, r.polyline);
    // The three colours add up to the whole picture of 64000 pixels. A legend, a label or a
    // blended pixel would make the sum fall short.
    EXPECT_EQ(points + lines + background, 320 * 200);
  }
}

TEST(RenderCommand, RefusedOptions) {
  // One text for the size errors below, whether a side is missing, zero, negative, too large, in
  // hexadecimal or followed by something more.
  const std::string sizeMessage = "varnelo-cli: --size: needs WIDTHxHEIGHT, each from 1 to 10000\n";
  const struct {
    std::vector<std::string> options;
    std::string message;  // the start of stderr
  } rows[] = {
      {{"--size", "0x10"}, sizeMessage},
      {{"--size", "10"}, sizeMessage},
      {{"--size", "10x"}, sizeMessage},
      {{"--size", "x10"}, sizeMessage},
      {{"--size", "10x10x1"}, sizeMessage},
      {{"--size", "-5x10"}, sizeMessage},
      {{"--size", "10001x10"}, sizeMessage},
      {{"--size", "10 x10"}, sizeMessage},
      {{"--size", "0x2A"}, sizeMessage},
      {{"--weld-tolerance", "0"}, "Weld tolerance has to be greater than zero!\n"},
      {{"--weld-tolerance", "abc"}, "Weld tolerance has to be greater than zero!\n"},
      {{"--seed", "-1"}, "varnelo-cli: --seed: needs a whole number"},
      {{"--edges=yes"}, "varnelo-cli: "},
      {{"--grid"}, "varnelo-cli: "},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.options.front() + " " + r.options.back());
    ScratchFolder folder;
    std::vector<std::string> args = {"render", SamplePath(), "-o", folder / "out.png"};
    args.insert(args.end(), r.options.begin(), r.options.end());
    const CliResult result = RunCli(folder, args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    // Only the start is compared, so rows with a short message such as "varnelo-cli: " leave the
    // rest of the wording open.
    EXPECT_EQ(result.err.rfind(r.message, 0), 0u) << result.err;
    // The usage line is expected after messages that carry the program's name; the texts about the
    // weld tolerance come without it and are not checked for it.
    if (r.message.starts_with("varnelo-cli: ")) {
      EXPECT_NE(result.err.find("usage: varnelo-cli render INPUT.dxf -o OUT.png [options]"),
                std::string::npos)
          << result.err;
    }
    EXPECT_TRUE(folder.Entries().count("out.png") == 0);
  }

  // Without -o there is no output path to look at, so this case stands apart from the table.
  ScratchFolder folder;
  const CliResult missing = RunCli(folder, {"render", SamplePath()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("missing output file (-o OUT.png)"), std::string::npos) << missing.err;
}

TEST(RenderCommand, InputAndOutputProblems) {
  ScratchFolder folder;
  WriteBytes(folder / "empty.dxf", DxfText().Text());
  // Holds text and not a picture, so that a single byte written over it would show.
  const std::string old = folder.Write("old.png", "old picture");
  const struct {
    const char* name;
    std::string input;
    std::string output;
    rlim_t sizeLimit;  // 0: none
    int status;
    const char* err;
  } rows[] = {
      {"MissingInput", folder / "missing.dxf", folder / "a.png", 0, 1, "Error opening file!\n"},
      {"NothingLoaded", folder / "empty.dxf", folder / "a.png", 0, 1, "Aborting - Input Data not Loaded!\n"},
      {"MissingFolder", SamplePath(), folder / "no/a.png", 0, 1, "Error opening .png file!\n"},
      {"OutputIsAFolder", SamplePath(), folder.Path().string(), 0, 1, "Error opening .png file!\n"},
      // A picture of the sample is far larger than this: the old file stays.
      {"WriteFails", SamplePath(), old, 4096, 1, "Error writing .png file!\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CliResult result;
    {
      // The limit exists only within this block and only for the row that asks for one, so it is
      // gone before the checks and before the next row runs.
      std::optional<FileSizeLimit> limit;
      if (r.sizeLimit > 0) limit.emplace(r.sizeLimit);
      result = RunCli(folder, {"render", r.input, "-o", r.output, "--size", "300x200"});
    }
    EXPECT_EQ(result.status, r.status);
    EXPECT_EQ(result.err, r.err);
    EXPECT_EQ(result.out, "");
  }
  // A write that fails halfway must not have touched the file it was to replace.
  EXPECT_EQ(ReadBytes(old), "old picture");
  // The exact content of the folder after the five failures: the two inputs of the test and the
  // captured output of the command. A partly written or temporary picture left behind would show
  // up here as an extra entry.
  const std::set<std::string> expected = {"empty.dxf", "old.png", "cli-stdout.txt", "cli-stderr.txt"};
  EXPECT_EQ(folder.Entries(), expected);
}

}  // namespace
}  // namespace varnelo::testing
