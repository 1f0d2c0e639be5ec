#include "cli/DemProgress.h"

#include <gtest/gtest.h>

#include <string>

#include "tiles/TileSampler.h"

namespace varnelo::cli {
namespace {

TEST(DemRunProgress, SumsTheTilesReportsAndNeverGoesBack) {
  DemRunProgress progress(4);
  EXPECT_EQ(progress.Position(), 0);
  // Reports arrive in pieces cut anywhere, from two workers, with other output between.
  const std::string first = "7 250\n7 500\n9 1";
  progress.Read(first.data(), first.size());
  EXPECT_EQ(progress.Position(), 125);  // 500 of 4000 steps; the line "9 1..." is not ended yet
  const std::string rest = "00\nnot a report\n9 50\n";
  progress.Read(rest.data(), rest.size());
  // Tile 9 at 100: a later lower report (a stale line) is no step back.
  EXPECT_EQ(progress.Position(), 150);
  progress.TileSteps(7, 2000);  // above the end counts as the end
  EXPECT_EQ(progress.Position(), 275);
  progress.TileDone(7);
  progress.TileDone(9);
  progress.TileDone(11);
  EXPECT_EQ(progress.Position(), 750);
  progress.TileDone(12);
  EXPECT_EQ(progress.Position(), DemRunProgress::kSteps);
}

TEST(DemRunProgress, WorkerLinesReadBack) {
  char buffer[256] = {};
  std::FILE* stream = fmemopen(buffer, sizeof buffer, "w");
  ASSERT_NE(stream, nullptr);
  TileProgressLines lines(stream, 42);
  lines.SetProgressPos(0);
  lines.SetProgressPos(kDemTileSteps);
  std::fclose(stream);
  EXPECT_EQ(std::string(buffer), "42 0\n42 1000\n");
  DemRunProgress progress(2);
  progress.Read(buffer, std::string(buffer).size());
  EXPECT_EQ(progress.Position(), DemRunProgress::kSteps / 2);
}

}  // namespace
}  // namespace varnelo::cli
