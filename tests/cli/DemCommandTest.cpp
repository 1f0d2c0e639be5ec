#include <gdal.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/CliRun.h"
#include "tests/common/DxfText.h"
#include "tests/common/RasterRead.h"

namespace varnelo::testing {
namespace {

// A survey of two dense blocks and a few points between them, as a point file (x y z). Its
// outline has long sides, and the blocks leave wide empty fields.
std::string SurveyText(int from, int to) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::string text;
  char line[96];
  for (int i = 0; i < 1400; ++i) {
    const bool first = i < 700;
    double x = (first ? 10.0 : 120.0) + 50.0 * unit(random);
    double y = (first ? 5.0 : 90.0) + 50.0 * unit(random);
    if (i % 100 == 99) {  // loners in the fields
      x = 200.0 * unit(random);
      y = 150.0 * unit(random);
    }
    const double z = 50.0 + 0.1 * x + 2.0 * std::sin(y / 9.0) + (unit(random) < 0.1 ? 4.0 : 0.0);
    if (i < from || i >= to) continue;
    std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", x, y, z);
    text += line;
  }
  return text;
}

// The heights and layout of the two rasters agree; heights up to the rounding of a face's
// corners taken in another turn.
void ExpectSameRaster(const ReadRaster& expected, const ReadRaster& actual) {
  ASSERT_TRUE(expected.opened);
  ASSERT_TRUE(actual.opened);
  ASSERT_EQ(actual.columns, expected.columns);
  ASSERT_EQ(actual.rows, expected.rows);
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(actual.transform[i], expected.transform[i]) << i;
  EXPECT_EQ(actual.noData, expected.noData);
  int differing = 0;
  int noData = 0;
  for (std::size_t i = 0; i < expected.values.size(); ++i) {
    const double e = expected.values[i];
    const double a = actual.values[i];
    if (e == -9999.0) ++noData;
    if (!((e == -9999.0) == (a == -9999.0) && std::fabs(e - a) <= 1e-9 * (1.0 + std::fabs(e)))) {
      if (++differing <= 5) ADD_FAILURE() << "cell " << i << ": " << e << " against " << a;
    }
  }
  EXPECT_EQ(differing, 0);
  // The grid reaches past the outline, so both kinds of node are compared.
  EXPECT_GT(noData, 0);
  EXPECT_LT(noData, static_cast<int>(expected.values.size()));
}

std::string Layout(const std::string& path) {
  GDALAllRegister();
  GDALDatasetH dataset = GDALOpen(path.c_str(), GA_ReadOnly);
  if (dataset == nullptr) return "";
  const char* layout = GDALGetMetadataItem(dataset, "LAYOUT", "IMAGE_STRUCTURE");
  std::string text = layout != nullptr ? layout : "";
  GDALClose(dataset);
  return text;
}

class DemCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder.Write("survey.xyz", SurveyText(0, 1400));
    const CliResult tin =
        RunCli(m_folder, {"tin", m_folder / "survey.xyz", "-o", m_folder / "tin.dxf", "--grid",
                          "--resolution", "2", "--nodata", "-9999", "--geotiff", m_folder / "tin.tif",
                          "--lower-left", "-3,-4", "--upper-right", "181,149"});
    ASSERT_EQ(tin.status, 0) << tin.err;
    m_tin = OpenRaster(m_folder / "tin.tif");
  }

  std::vector<std::string> DemArguments(const std::vector<std::string>& inputs) const {
    std::vector<std::string> args = {"dem"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    args.insert(args.end(), {"--resolution", "2", "--lower-left", "-3,-4", "--upper-right", "181,149"});
    return args;
  }

  ScratchFolder m_folder;
  ReadRaster m_tin;
};

TEST_F(DemCommand, EqualsTheTinGridWhateverTheTilesAndWorkers) {
  struct Case {
    const char* tileSize;
    const char* jobs;
  };
  // From two nodes a tile through one tile for the whole grid.
  const Case cases[] = {{"4", "2"}, {"30", "1"}, {"30", "3"}, {"5000", "2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("tile size ") + c.tileSize + ", jobs " + c.jobs);
    std::vector<std::string> args = DemArguments({m_folder / "survey.xyz"});
    args.insert(args.end(), {"-o", m_folder / "dem.tif", "--tile-size", c.tileSize, "--jobs", c.jobs});
    const CliResult dem = RunCli(m_folder, args);
    ASSERT_EQ(dem.status, 0) << dem.err;
    ExpectSameRaster(m_tin, OpenRaster(m_folder / "dem.tif"));
    EXPECT_EQ(Layout(m_folder / "dem.tif"), "COG");
    // The work folder goes with the run.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "dem.tif.parts"));
  }
}

TEST_F(DemCommand, ManyInputsAreOneSurvey) {
  // The points in three files, in the same order: the weld and the TIN see them as one.
  m_folder.Write("a.xyz", SurveyText(0, 500));
  m_folder.Write("b.xyz", SurveyText(500, 1000));
  m_folder.Write("c.xyz", SurveyText(1000, 1400));
  std::vector<std::string> args = DemArguments({m_folder / "a.xyz", m_folder / "b.xyz", m_folder / "c.xyz"});
  args.insert(args.end(), {"-o", m_folder / "dem.tif", "--tile-size", "40", "--jobs", "2"});
  const CliResult dem = RunCli(m_folder, args);
  ASSERT_EQ(dem.status, 0) << dem.err;
  ExpectSameRaster(m_tin, OpenRaster(m_folder / "dem.tif"));
}

TEST_F(DemCommand, PointCloudsReadAsTheyStream) {
  // The sample cloud: 2806 ground points (class 2) and 11 tree points (class 5), one of
  // which stands on a ground point's spot and is welded away when both classes are read.
  const std::string cloud = std::string(VARNELO_SOURCE_DIR) + "/examples/survey-cloud.las";
  struct Case {
    const char* classes;
    const char* counts;
  };
  const Case cases[] = {{"2", "2806 points"}, {"5", "11 points"}, {"2,5", "2816 points"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.classes);
    const CliResult dem = RunCli(m_folder, {"dem", cloud, "--classes", c.classes, "--resolution", "5", "-o",
                                            m_folder / "cloud.tif", "--jobs", "1"});
    ASSERT_EQ(dem.status, 0) << dem.err;
    EXPECT_EQ(dem.out.rfind(c.counts, 0), 0u) << dem.out;
    EXPECT_TRUE(OpenRaster(m_folder / "cloud.tif").opened);
  }
}

TEST_F(DemCommand, PlannedJobsRunByAnyoneAndMerged) {
  std::vector<std::string> args = DemArguments({m_folder / "survey.xyz"});
  args.insert(args.end(), {"--plan", m_folder / "plan", "--tile-size", "50"});
  const CliResult plan = RunCli(m_folder, args);
  ASSERT_EQ(plan.status, 0) << plan.err;

  std::ifstream jobs(m_folder / "plan/jobs.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(jobs, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 16u);  // 92 x 77 nodes in tiles of 25 x 25
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i],
              std::string(VARNELO_CLI) + " dem-tile " + (m_folder / "plan") + " " + std::to_string(i));
  }

  // Before every tile is made, the merge names what is missing and writes nothing.
  ASSERT_EQ(std::system((lines[0] + " && " + lines[5]).c_str()), 0);
  const CliResult early = RunCli(m_folder, {"dem", "--merge", m_folder / "plan", "-o", m_folder / "dem.tif"});
  EXPECT_EQ(early.status, 1);
  EXPECT_NE(early.err.find("14 tile(s) not made yet: 1 2 3 4 6 7 8 9 10 11 ..."), std::string::npos)
      << early.err;
  EXPECT_FALSE(std::filesystem::exists(m_folder / "dem.tif"));

  // The lines run as they are, in any order, by a shell.
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (i != 0 && i != 5) {
      ASSERT_EQ(std::system(lines[i].c_str()), 0) << lines[i];
    }
  }
  const CliResult merged =
      RunCli(m_folder, {"dem", "--merge", m_folder / "plan", "-o", m_folder / "dem.tif"});
  ASSERT_EQ(merged.status, 0) << merged.err;
  ExpectSameRaster(m_tin, OpenRaster(m_folder / "dem.tif"));

  // For dem's own workers a job reports each tile's progress: up only, to the end.
  const CliResult reported = RunCli(m_folder, {"dem-tile", m_folder / "plan", "0", "5", "--progress"});
  ASSERT_EQ(reported.status, 0) << reported.err;
  std::istringstream reports(reported.out);
  std::map<long long, std::vector<int>> steps;
  for (long long tile = 0; reports >> tile;) reports >> steps[tile].emplace_back();
  ASSERT_EQ(steps.size(), 2u) << reported.out;
  for (const auto& [tile, moves] : steps) {
    EXPECT_TRUE(std::is_sorted(moves.begin(), moves.end())) << tile;
    EXPECT_GT(moves.size(), 3u) << tile;
    EXPECT_EQ(moves.back(), 1000) << tile;
  }

  // A resumed run makes only the tiles that are missing and merges all.
  const std::filesystem::file_time_type kept =
      std::filesystem::last_write_time(m_folder / "plan/tiles/0.tif");
  std::filesystem::remove(m_folder / "plan/tiles/3.tif");
  std::filesystem::remove(m_folder / "plan/tiles/7.tif");
  const CliResult resumed =
      RunCli(m_folder, {"dem", "--resume", m_folder / "plan", "-o", m_folder / "resumed.tif", "--jobs", "2"});
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_TRUE(std::filesystem::exists(m_folder / "plan/tiles/3.tif"));
  EXPECT_EQ(std::filesystem::last_write_time(m_folder / "plan/tiles/0.tif"), kept);
  ExpectSameRaster(m_tin, OpenRaster(m_folder / "resumed.tif"));

  // Float32 on request: the heights rounded to single precision, NODATA kept.
  const CliResult single =
      RunCli(m_folder, {"dem", "--merge", m_folder / "plan", "-o", m_folder / "dem32.tif", "--float32"});
  ASSERT_EQ(single.status, 0) << single.err;
  const ReadRaster narrow = OpenRaster(m_folder / "dem32.tif");
  ASSERT_EQ(narrow.values.size(), m_tin.values.size());
  for (std::size_t i = 0; i < narrow.values.size(); ++i) {
    ASSERT_EQ(narrow.values[i], static_cast<double>(static_cast<float>(m_tin.values[i]))) << i;
  }
}

TEST_F(DemCommand, JobListRunsUnderGnuParallel) {
  if (std::system("command -v parallel >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "GNU parallel is not installed";
  std::vector<std::string> args = DemArguments({m_folder / "survey.xyz"});
  args.insert(args.end(), {"--plan", m_folder / "plan", "--tile-size", "30"});
  ASSERT_EQ(RunCli(m_folder, args).status, 0);
  const std::string run =
      "parallel --will-cite -j 2 < " + ShellQuoted(m_folder / "plan/jobs.txt") + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(run.c_str()), 0);
  const CliResult merged =
      RunCli(m_folder, {"dem", "--merge", m_folder / "plan", "-o", m_folder / "parallel.tif"});
  ASSERT_EQ(merged.status, 0) << merged.err;
  const ReadRaster byParallel = OpenRaster(m_folder / "parallel.tif");
  ExpectSameRaster(m_tin, byParallel);

  // dem's own workers make the same tiles: the same file content, bit for bit.
  args = DemArguments({m_folder / "survey.xyz"});
  args.insert(args.end(), {"-o", m_folder / "dem.tif", "--tile-size", "30", "--jobs", "2"});
  ASSERT_EQ(RunCli(m_folder, args).status, 0);
  EXPECT_EQ(OpenRaster(m_folder / "dem.tif").values, byParallel.values);
}

// A drawing of surveyed points far from the origin with lines across it: two kerbs that
// cross, a ditch along a row of points, a closed pond and notes that are no breaklines. No
// grid node lies on the ditch: beside the kerbs' crossings, a rounding off its line, the
// faces along it are slivers whose planes a node on the line would read to 1e-7 only.
std::string LinedDrawing(bool points = true, bool lines = true) {
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double x0 = 512000.0, y0 = 5340000.0;
  DxfText dxf;
  for (int i = 0; i < 1500 && points; ++i) {
    const double x = x0 + 180.0 * unit(random), y = y0 + 150.0 * unit(random);
    dxf.Point(x, y, 50.0 + 0.1 * (x - x0) + 2.0 * std::sin((y - y0) / 9.0));
  }
  for (int i = 1; i < 30 && points; ++i) dxf.Point(x0 + 6.0 * i, y0 + 76.0, 58.0);
  if (!lines) return dxf.Text();
  dxf.Polyline({{x0 + 2.0, y0 + 3.0, 70.0}, {x0 + 60.0, y0 + 50.0, 0.0}, {x0 + 178.0, y0 + 140.0, 0.0}},
               "Kerb");
  dxf.Polyline({{x0 + 5.0, y0 + 145.0, 40.0}, {x0 + 175.0, y0 + 8.0, 0.0}}, "Kerb");
  dxf.Polyline({{x0, y0 + 76.0, 57.0}, {x0 + 180.0, y0 + 76.0, 0.0}}, "Ditch");
  dxf.Polyline({{x0 + 100.0, y0 + 20.0, 45.0},
                {x0 + 140.0, y0 + 20.0, 0.0},
                {x0 + 140.0, y0 + 60.0, 0.0},
                {x0 + 100.0, y0 + 60.0, 0.0},
                {x0 + 100.0, y0 + 20.0, 0.0}},
               "Pond");
  dxf.Polyline({{x0 + 30.0, y0 + 100.0, 90.0}, {x0 + 90.0, y0 + 130.0, 0.0}}, "Notes");
  return dxf.Text();
}

TEST_F(DemCommand, BreaklinesHoldAcrossTiles) {
  m_folder.Write("lined.dxf", LinedDrawing());
  const std::string corners[] = {"--lower-left", "511995,5339995", "--upper-right", "512185,5340155"};
  std::vector<std::string> tin = {"tin",
                                  m_folder / "lined.dxf",
                                  "-o",
                                  m_folder / "lined-tin.dxf",
                                  "--grid",
                                  "--resolution",
                                  "2",
                                  "--nodata",
                                  "-9999",
                                  "--geotiff",
                                  m_folder / "lined-tin.tif",
                                  "--breaklines",
                                  "Kerb,Ditch,Pond,Gone"};
  tin.insert(tin.end(), std::begin(corners), std::end(corners));
  const CliResult whole = RunCli(m_folder, tin);
  ASSERT_EQ(whole.status, 0) << whole.err;
  const ReadRaster expected = OpenRaster(m_folder / "lined-tin.tif");
  // Without the lines the grid is another one: the comparison below sees them.
  tin.erase(tin.end() - 6, tin.end() - 4);
  ASSERT_EQ(RunCli(m_folder, tin).status, 0);
  EXPECT_NE(OpenRaster(m_folder / "lined-tin.tif").values, expected.values);

  for (const char* tileSize : {"10", "30", "5000"}) {
    SCOPED_TRACE(std::string("tile size ") + tileSize);
    std::vector<std::string> args = {"dem",          m_folder / "lined.dxf",
                                     "--resolution", "2",
                                     "-o",           m_folder / "lined.tif",
                                     "--tile-size",  tileSize,
                                     "--jobs",       "2",
                                     "--breaklines", "Kerb,Ditch,Pond,Gone"};
    args.insert(args.end(), std::begin(corners), std::end(corners));
    const CliResult dem = RunCli(m_folder, args);
    ASSERT_EQ(dem.status, 0) << dem.err;
    // The layer without polylines is named as tin names it.
    EXPECT_EQ(dem.err, whole.err);
    ExpectSameRaster(expected, OpenRaster(m_folder / "lined.tif"));
  }

  // The points in one file and the lines in another: every point comes before every line's
  // vertex, as in the one drawing.
  m_folder.Write("lined-points.dxf", LinedDrawing(true, false));
  m_folder.Write("lined-lines.dxf", LinedDrawing(false, true));
  std::vector<std::string> args = {"dem",
                                   m_folder / "lined-points.dxf",
                                   m_folder / "lined-lines.dxf",
                                   "--resolution",
                                   "2",
                                   "-o",
                                   m_folder / "split.tif",
                                   "--tile-size",
                                   "30",
                                   "--breaklines",
                                   "Kerb,Ditch,Pond"};
  args.insert(args.end(), std::begin(corners), std::end(corners));
  const CliResult split = RunCli(m_folder, args);
  ASSERT_EQ(split.status, 0) << split.err;
  ExpectSameRaster(expected, OpenRaster(m_folder / "split.tif"));
}

TEST_F(DemCommand, PointFilesSayWhatTheirLoadSays) {
  // Point files go to the bins as they are read: the lines not read, a read that fails and a
  // file without points are reported as tin reports them.
  m_folder.Write("bad.xyz", "# survey\n" + SurveyText(0, 3) + "1 2 three\n4 5\n" + SurveyText(3, 1400));
  m_folder.Write("four.xyz", "1 2 3 4\n");
  m_folder.Write("empty.xyz", "# nothing yet\n");
  struct Case {
    const char* input;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"bad.xyz", 0,
       "warning: 2 lines could not be read; the first, line 5: column 3 is not a number: \"three\""},
      {"four.xyz", 1, "Point file needs --columns: 4 columns found on line 1"},
      {"empty.xyz", 1, "Aborting - Input Data not Loaded!"},
      {"missing.xyz", 1, "Error opening file!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::vector<std::string> args = DemArguments({m_folder / c.input});
    const std::string output = m_folder / (std::string(c.input) + ".tif");
    args.insert(args.end(), {"-o", output, "--tile-size", "40", "--jobs", "1"});
    const CliResult dem = RunCli(m_folder, args);
    EXPECT_EQ(dem.status, c.status) << dem.err;
    EXPECT_NE(dem.err.find(c.says), std::string::npos) << dem.err;
    if (c.status == 0) {
      ExpectSameRaster(m_tin, OpenRaster(output));
    } else {
      EXPECT_FALSE(std::filesystem::exists(output));
    }
  }
}

TEST_F(DemCommand, RefusesWhatItCannotDo) {
  const std::string input = m_folder / "survey.xyz";
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"dem", input, "-o", m_folder / "x.tif"}, 2},                       // no resolution
      {{"dem", input, "--resolution", "0", "-o", m_folder / "x.tif"}, 2},  // resolution 0
      {{"dem", input, "--resolution", "2"}, 2},                            // no output
      {{"dem", input, "--resolution", "2", "-o", m_folder / "x.tif", "--plan", m_folder / "p"}, 2},
      {{"dem", input, "--resolution", "2", "-o", m_folder / "x.tif", "--lower-left", "1,2"}, 2},
      {{"dem", m_folder / "missing.xyz", "--resolution", "2", "-o", m_folder / "x.tif"}, 1},
      {{"dem", "--merge", m_folder / "nothing", "-o", m_folder / "x.tif"}, 1},
      {{"dem-tile", m_folder / "nothing", "0"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const CliResult result = RunCli(m_folder, c.args);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err, "");
    EXPECT_FALSE(std::filesystem::exists(m_folder / "x.tif"));
  }
}

}  // namespace
}  // namespace varnelo::testing
