#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "processing/Grid.h"
#include "processing/Tin.h"
#include "tests/common/ProgressRecorder.h"
#include "tests/processing/TinTestSupport.h"

namespace varnelo {
namespace {

using testing::CancellingRecorder;

constexpr std::uint32_t kSeed = 21;

std::vector<testing::InputVertex> Survey() {
  return testing::RandomPoints(2000, 4, 500000.0, 5000000.0, 800.0);
}

// The reports after which a step asks whether to cancel, counted as calls made up to and
// including that report.
std::vector<std::size_t> AskedAfter(const std::vector<std::string>& calls,
                                    const std::function<bool(const std::string&)>& asks) {
  std::vector<std::size_t> asked;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (asks(calls[i])) asked.push_back(i + 1);
  }
  return asked;
}

// Where a step asked to cancel after its k-th call stops: at the first report at or after
// the k-th after which it asks; nothing when it never asks again and runs to its end.
std::optional<std::size_t> StopsAfter(const std::vector<std::size_t>& asked, std::size_t k) {
  for (const std::size_t at : asked) {
    if (at >= k) return at;
  }
  return std::nullopt;
}

std::vector<std::array<double, 3>> Coordinates(const Mesh25D& mesh) {
  std::vector<std::array<double, 3>> coordinates;
  for (const Vertex25D* v : mesh.m_vertices) coordinates.push_back({v->x, v->y, v->z});
  return coordinates;
}

bool IsPump(const std::string& call) {
  return call == "pump";
}

// Cancelled after any of its calls, the insertions stop at the next position's pump: the
// reports are those of the whole build up to there and BuildTin gives no builder. Past the
// last position the build ends as it would.
TEST(TinCancel, InsertionsStopAtTheNextPositionAfterTheRequest) {
  CancellingRecorder whole;
  {
    Mesh25D mesh;
    testing::LoadVertices(mesh, Survey());
    ASSERT_NE(BuildTin(mesh, whole, kSeed), nullptr);
  }
  const std::vector<std::size_t> asked = AskedAfter(whole.calls, IsPump);
  ASSERT_GT(asked.size(), 50u);
  for (std::size_t k = 0; k <= whole.calls.size(); ++k) {
    SCOPED_TRACE("cancel after call " + std::to_string(k));
    Mesh25D mesh;
    testing::LoadVertices(mesh, Survey());
    CancellingRecorder progress(k);
    const bool built = BuildTin(mesh, progress, kSeed) != nullptr;
    const std::optional<std::size_t> stop = StopsAfter(asked, k);
    EXPECT_EQ(built, !stop.has_value());
    EXPECT_EQ(progress.calls.size(), stop.value_or(whole.calls.size()));
    EXPECT_TRUE(std::equal(progress.calls.begin(), progress.calls.end(), whole.calls.begin()));
  }
}

// The grid asks after its first position and after each row step; cancelled, it stops there
// with fewer nodes than the whole grid has.
TEST(TinCancel, GridStopsAtTheNextRowStepAfterTheRequest) {
  Mesh25D mesh;
  testing::LoadVertices(mesh, Survey());
  NullProgressReporter silent;
  const std::unique_ptr<TinBuilder> builder = BuildTin(mesh, silent, kSeed);
  ASSERT_NE(builder, nullptr);
  GridRequest request;
  request.resolution = 4.0;
  const auto sample = [&](ProgressReporter& progress, GridResults& results) {
    return CreateGrid(mesh, builder->Hierarchy(), request, results, progress);
  };
  CancellingRecorder whole;
  GridResults all;
  ASSERT_TRUE(sample(whole, all));
  const std::vector<std::size_t> asked =
      AskedAfter(whole.calls, [](const std::string& call) { return call == "pos 0" || IsPump(call); });
  ASSERT_GT(asked.size(), 10u);
  for (std::size_t k = 0; k <= whole.calls.size(); ++k) {
    SCOPED_TRACE("cancel after call " + std::to_string(k));
    CancellingRecorder progress(k);
    GridResults part;
    const bool sampled = sample(progress, part);
    const std::optional<std::size_t> stop = StopsAfter(asked, k);
    EXPECT_EQ(sampled, !stop.has_value());
    EXPECT_EQ(progress.calls.size(), stop.value_or(whole.calls.size()));
    if (stop) {
      EXPECT_LT(part.points.size(), all.points.size());
    } else {
      EXPECT_EQ(part.points.size(), all.points.size());
    }
  }
}

// CreateTin passes the steps' answers on: cancelled up to the cleanup's first position it
// fails; after that it ends, with the mesh of a build that nothing asked to cancel.
TEST(TinCancel, CreateTinFailsUntilTheCleanupBeginsAndEndsLikeAnUncancelledBuildAfter) {
  GridRequest request;
  request.createGrid = true;
  request.resolution = 20.0;
  Mesh25D silentMesh;
  testing::LoadVertices(silentMesh, Survey());
  NullProgressReporter silent;
  GridResults silentGrid;
  ASSERT_TRUE(CreateTin(silentMesh, request, silentGrid, silent, kSeed));

  CancellingRecorder whole;
  {
    Mesh25D mesh;
    testing::LoadVertices(mesh, Survey());
    GridResults grid;
    ASSERT_TRUE(CreateTin(mesh, request, grid, whole, kSeed));
  }
  std::size_t cleanupAsks = 0;
  for (std::size_t i = 0; i < whole.calls.size(); ++i) {
    if (whole.statusAt[i] == "Performing Cleanup..." && whole.calls[i] == "pos 0") cleanupAsks = i + 1;
  }
  ASSERT_GT(cleanupAsks, 0u);
  for (std::size_t k = 0; k <= whole.calls.size() + 1; ++k) {
    SCOPED_TRACE("cancel after call " + std::to_string(k));
    Mesh25D mesh;
    testing::LoadVertices(mesh, Survey());
    CancellingRecorder progress(k);
    GridResults grid;
    const bool created = CreateTin(mesh, request, grid, progress, kSeed);
    EXPECT_EQ(created, k > cleanupAsks);
    if (created) {
      EXPECT_EQ(testing::FaceCorners(mesh), testing::FaceCorners(silentMesh));
      EXPECT_EQ(Coordinates(mesh), Coordinates(silentMesh));
      ASSERT_EQ(grid.points.size(), silentGrid.points.size());
      for (std::size_t i = 0; i < grid.points.size(); ++i)
        EXPECT_EQ(grid.points[i]->z, silentGrid.points[i]->z);
    }
  }
}

}  // namespace
}  // namespace varnelo
