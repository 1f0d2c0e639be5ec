#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "import/ImportedData.h"
#include "import/PointFileReader.h"
#include "tests/common/ScratchFolder.h"
#include "tiles/DemJobs.h"
#include "tiles/PointBins.h"
#include "tiles/TilePoint.h"

namespace varnelo::testing {
namespace {

// A comma-separated point file with a header, comments, blank and unreadable lines and CR LF
// endings here and there, its points spread over many bins of 10.
std::string AwkwardPointFile() {
  std::string text = "# survey\r\nEasting, Northing, Elevation\n\n";
  for (int i = 0; i < 400; ++i) {
    const double x = (i * 37 % 101) + 0.25 * (i % 4);
    const double y = (i * 53 % 97) - 0.5;
    text += std::to_string(x) + ", \"" + std::to_string(y) + "\", " + std::to_string(100.0 + 0.01 * i);
    text += i % 7 == 0 ? "\r\n" : "\n";
    if (i % 61 == 5) text += "12.5, north, 3\n";
    if (i % 89 == 9) text += "1.5, 2.5\n";
    if (i % 50 == 0) text += "  # a note\n\n";
  }
  return text;
}

struct BinnedFile {
  std::map<BinKey, std::uint64_t> counts;
  std::map<BinKey, std::vector<TilePoint>> points;
  std::vector<BadLine> badLines;
};

BinnedFile ReadBins(const std::string& dir, const PointBinner& binner) {
  BinnedFile binned;
  binned.counts = binner.Bins();
  for (const auto& [key, count] : binned.counts) {
    EXPECT_TRUE(ReadTilePoints(RawBinPath(dir, key), binned.points[key]));
  }
  return binned;
}

TEST(PointBins, PointFileStreamedInSmallChunksBinsAsTheWholeLoad) {
  ScratchFolder folder;
  const std::string path = folder.Path("survey.csv");
  std::ofstream(path, std::ios::binary) << AwkwardPointFile();
  constexpr double kBinSize = 10.0;

  // The whole file loaded first, then binned with room for every point at once.
  ASSERT_EQ(PrepareDemDir(folder.Path("whole")), "");
  ImportedData data;
  ASSERT_TRUE(ReadPointFile(path, "", data).ok);
  PointBinner whole(folder.Path("whole"), kBinSize);
  for (const auto& p : data.points) ASSERT_TRUE(whole.Add(p->x, p->y, p->z));
  ASSERT_TRUE(whole.Finish());
  BinnedFile expected = ReadBins(folder.Path("whole"), whole);
  expected.badLines = data.report.badLines;

  // Streamed through a read buffer of a few lines and bins that are flushed every 7 points.
  ASSERT_EQ(PrepareDemDir(folder.Path("streamed")), "");
  PointBinner streamed(folder.Path("streamed"), kBinSize, 7);
  ImportReport report;
  bool written = true;
  const ImportOutcome read = StreamPointFile(
      path, "", [&](double x, double y, double z) { written = streamed.Add(x, y, z) && written; }, report, {},
      nullptr, 64);
  ASSERT_TRUE(read.ok) << read.message;
  ASSERT_TRUE(written);
  ASSERT_TRUE(streamed.Finish());
  BinnedFile actual = ReadBins(folder.Path("streamed"), streamed);
  actual.badLines = report.badLines;

  // The fixture reaches what it means to: many bins, lines not read of both kinds.
  ASSERT_EQ(data.points.size(), 400u);
  ASSERT_GT(expected.counts.size(), 50u);
  ASSERT_GT(expected.badLines.size(), 8u);

  ASSERT_EQ(actual.counts.size(), expected.counts.size());
  for (const auto& [key, count] : expected.counts) {
    const auto found = actual.counts.find(key);
    ASSERT_NE(found, actual.counts.end()) << key.ix << "," << key.iy;
    EXPECT_EQ(found->second, count);
  }
  for (const auto& [key, points] : expected.points) {
    const std::vector<TilePoint>& got = actual.points[key];
    ASSERT_EQ(got.size(), points.size()) << key.ix << "," << key.iy;
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(got[i].x, points[i].x);
      EXPECT_EQ(got[i].y, points[i].y);
      EXPECT_EQ(got[i].z, points[i].z);
      EXPECT_EQ(got[i].order, points[i].order);
    }
  }
  ASSERT_EQ(actual.badLines.size(), expected.badLines.size());
  for (std::size_t i = 0; i < expected.badLines.size(); ++i) {
    EXPECT_EQ(actual.badLines[i].line, expected.badLines[i].line);
    EXPECT_EQ(actual.badLines[i].reason, expected.badLines[i].reason);
  }
}

TEST(PointBins, StreamedPointFileFailsAsTheLoad) {
  // The reads that fail do so with the same message and the same columns asked for.
  ScratchFolder folder;
  const std::string fourColumns = folder.Path("four.txt");
  std::ofstream(fourColumns) << "1 2 3 4\n5 6 7 8\n";
  for (const std::string& path : {fourColumns, folder.Path("missing.xyz")}) {
    SCOPED_TRACE(path);
    ImportedData data;
    PointFileColumnsNeeded wholeNeeds;
    const ImportOutcome whole = ReadPointFile(path, "", data, {}, &wholeNeeds);
    ImportReport report;
    PointFileColumnsNeeded streamNeeds;
    int taken = 0;
    const ImportOutcome streamed = StreamPointFile(
        path, "", [&](double, double, double) { ++taken; }, report, {}, &streamNeeds);
    EXPECT_FALSE(whole.ok);
    EXPECT_FALSE(streamed.ok);
    EXPECT_EQ(streamed.message, whole.message);
    EXPECT_EQ(streamNeeds.columns, wholeNeeds.columns);
    EXPECT_EQ(streamNeeds.line, wholeNeeds.line);
    EXPECT_EQ(taken, 0);
  }
}

}  // namespace
}  // namespace varnelo::testing
