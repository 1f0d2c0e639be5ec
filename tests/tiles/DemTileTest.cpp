#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geometry/Mesh25D.h"
#include "processing/Breaklines.h"
#include "processing/Grid.h"
#include "processing/Tin.h"
#include "processing/Weld.h"
#include "support/ProgressReporter.h"
#include "tests/common/ProgressRecorder.h"
#include "tests/common/ScratchFolder.h"
#include "tiles/DemJobs.h"
#include "tiles/DemPlan.h"
#include "tiles/PointBins.h"
#include "tiles/TileSampler.h"

namespace varnelo::testing {
namespace {

constexpr double kNoData = -9999.0;

double Ground(double x, double y) {
  return 100.0 + 0.05 * x - 0.03 * y + 3.0 * std::sin(x / 17.0) * std::cos(y / 23.0);
}

// Points spread evenly over a square, with a near copy (within the weld tolerance, other
// height) after every fortieth: the copy must be welded away as a whole build does.
std::vector<Vector3> EvenPoints(int count, double side, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> at(0.0, side);
  std::vector<Vector3> points;
  for (int i = 0; i < count; ++i) {
    const double x = at(random), y = at(random);
    points.push_back({x, y, Ground(x, y)});
    if (i % 40 == 0) points.push_back({x + 0.0004, y - 0.0003, Ground(x, y) + 5.0});
  }
  return points;
}

// Dense blocks beside empty fields: the faces over the fields are long, and a tile there
// must reach far for its nodes' circles.
std::vector<Vector3> ClusteredPoints(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Vector3> points;
  const double blocks[][2] = {{20, 30}, {260, 40}, {150, 300}, {330, 330}};
  for (const auto& b : blocks) {
    for (int i = 0; i < 700; ++i) {
      const double x = b[0] + 40.0 * unit(random), y = b[1] + 40.0 * unit(random);
      points.push_back({x, y, Ground(x, y) + (unit(random) < 0.2 ? 8.0 : 0.0)});
    }
  }
  for (int i = 0; i < 12; ++i) {
    const double x = 400.0 * unit(random), y = 400.0 * unit(random);
    points.push_back({x, y, Ground(x, y)});
  }
  return points;
}

// Points on a whole-metre lattice, so that grid nodes fall on points, on sides and on the
// outline; four of its points are co-circular in every cell, so heights are made planar.
std::vector<Vector3> LatticePoints() {
  std::vector<Vector3> points;
  for (int i = 0; i <= 30; ++i) {
    for (int j = 0; j <= 20; ++j) points.push_back({double(i), double(j), 2.0 * i + 3.0 * j});
  }
  return points;
}

struct Corners {
  Vector3 lowerLeft;
  Vector3 upperRight;
};

// The layer of the hard breaklines in the surveys with lines.
constexpr const char* kBreaklineLayer = "BRK";

// The grid of the whole TIN as tin makes it; the polylines on kBreaklineLayer are hard
// breaklines, the others give their vertices only.
GridResults WholeGrid(const std::vector<Vector3>& points, double resolution,
                      const std::optional<Corners>& corners, const PolylineList& polylines = {}) {
  Mesh25D mesh;
  PointList list;
  for (const Vector3& p : points) list.push_back(std::make_unique<Point25D>(Point25D{p.x, p.y, p.z}));
  WeldPoints(mesh, 0.001, list, true);
  std::vector<std::int32_t> vertexOfPoint;
  WeldPolylinePoints(mesh, 0.001, polylines, true, vertexOfPoint);
  const TinConstraints breaklines = BreaklinesOnLayers(polylines, {kBreaklineLayer}, vertexOfPoint);
  GridRequest request;
  request.createGrid = true;
  request.resolution = resolution;
  request.noData = kNoData;
  if (corners) {
    request.lowerLeft = corners->lowerLeft;
    request.upperRight = corners->upperRight;
  }
  GridResults grid;
  NullProgressReporter quiet;
  if (breaklines.segments.empty()) {
    EXPECT_TRUE(CreateTin(mesh, request, grid, quiet, 7u));
  } else {
    ConstraintCounts counts;
    EXPECT_TRUE(CreateTin(mesh, request, grid, quiet, breaklines, counts, 7u));
    EXPECT_EQ(counts.failed, 0);
  }
  return grid;
}

struct TiledRun {
  DemPlan plan;
  std::vector<double> z;  // row by row from the lowest, as the grid's nodes
  int rebuiltTiles = 0;
};

// The tiled path as the jobs take it: binned to disk, welded, the plan written and read
// back, every tile sampled from the bin files.
TiledRun Tiled(const ScratchFolder& folder, const std::vector<Vector3>& points, double resolution,
               double tileSize, const std::optional<Corners>& corners, const PolylineList& polylines = {}) {
  TiledRun run;
  const std::string dir = folder / "plan";
  EXPECT_EQ(PrepareDemDir(dir), "");
  DemPlan plan;
  plan.settings.resolution = resolution;
  plan.settings.noData = kNoData;
  plan.settings.tileSize = tileSize;
  if (corners) {
    plan.settings.lowerLeft = corners->lowerLeft;
    plan.settings.upperRight = corners->upperRight;
  }
  plan.binSize = DemBinSize(plan.settings);
  // A small buffer makes the binner write each bin in several pieces.
  PointBinner binner(dir, plan.binSize, 100);
  for (const Vector3& p : points) EXPECT_TRUE(binner.Add(p.x, p.y, p.z));
  binner.StartPolylineVertices();
  PolylineList breaklines;
  for (const auto& line : polylines) {
    for (const Vector3& v : line->m_vertices) EXPECT_TRUE(binner.Add(v.x, v.y, v.z));
    if (line->m_layer == kBreaklineLayer) breaklines.push_back(std::make_unique<Polyline25D>(*line));
  }
  EXPECT_TRUE(binner.Finish());
  EXPECT_EQ(FinishDemPlan(dir, binner, plan, breaklines), "");
  EXPECT_EQ(LoadDemPlan(dir, run.plan), "");
  run.z.assign(static_cast<std::size_t>(run.plan.columns * run.plan.rows), 0.0);
  BinnedPointSource source(dir, run.plan);
  for (std::int64_t tile = 0; tile < run.plan.TileCount(); ++tile) {
    TileHeights heights;
    TileFigures figures;
    EXPECT_TRUE(SampleDemTile(run.plan, tile, source, heights, figures));
    if (figures.builds > 1) ++run.rebuiltTiles;
    const TileNodeRange& n = heights.nodes;
    const std::int64_t width = n.c1 - n.c0;
    for (std::int64_t r = n.r0; r < n.r1; ++r) {
      for (std::int64_t c = n.c0; c < n.c1; ++c) {
        run.z[static_cast<std::size_t>(r * run.plan.columns + c)] =
            heights.z[static_cast<std::size_t>((r - n.r0) * width + (c - n.c0))];
      }
    }
  }
  return run;
}

// Node for node: the same positions in the same order, NODATA at the same nodes, heights
// equal up to the rounding of a face's corners taken in another turn.
void ExpectSameNodes(const GridResults& whole, const TiledRun& tiled) {
  ASSERT_EQ(whole.points.size(), tiled.z.size());
  ASSERT_EQ(static_cast<std::int64_t>(whole.points.size()), tiled.plan.columns * tiled.plan.rows);
  const std::vector<double> xs =
      GridColumnPositions(tiled.plan.lowerLeft, tiled.plan.upperRight, tiled.plan.settings.resolution);
  const std::vector<double> ys =
      GridRowPositions(tiled.plan.lowerLeft, tiled.plan.upperRight, tiled.plan.settings.resolution);
  int differing = 0;
  for (std::size_t i = 0; i < tiled.z.size(); ++i) {
    const Point25D& node = *whole.points[i];
    const std::size_t c = i % xs.size();
    const std::size_t r = i / xs.size();
    ASSERT_EQ(node.x, xs[c]);
    ASSERT_EQ(node.y, ys[r]);
    const double z = tiled.z[i];
    const bool same =
        (node.z == kNoData) == (z == kNoData) && std::fabs(node.z - z) <= 1e-9 * (1.0 + std::fabs(z));
    if (!same && ++differing <= 5) {
      ADD_FAILURE() << "node " << i << " at (" << node.x << ", " << node.y << "): whole " << node.z
                    << ", tiled " << z;
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST(DemTiles, EveryTileSizeGivesTheWholeGrid) {
  struct Case {
    const char* name;
    std::vector<Vector3> points;
    double resolution;
    std::optional<Corners> corners;
  };
  const std::vector<Case> cases = {
      {"even", EvenPoints(3000, 200.0, 1), 5.0, std::nullopt},
      {"clustered", ClusteredPoints(2), 16.0, std::nullopt},
      {"lattice, corners beyond the data", LatticePoints(), 0.5,
       Corners{{-2.0, -1.5, 0.0}, {33.0, 22.0, 0.0}}},
      {"even, corners inside the data", EvenPoints(2000, 100.0, 3), 1.0,
       Corners{{20.5, 30.25, 0.0}, {70.0, 61.0, 0.0}}},
  };
  for (const Case& c : cases) {
    const GridResults whole = WholeGrid(c.points, c.resolution, c.corners);
    // From one node a tile to one tile for everything.
    for (const double nodesPerTile : {1.0, 3.0, 16.0, 1e6}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(nodesPerTile) + " nodes a tile side");
      ScratchFolder folder;
      const TiledRun tiled = Tiled(folder, c.points, c.resolution, nodesPerTile * c.resolution, c.corners);
      ExpectSameNodes(whole, tiled);
    }
  }
}

TEST(DemTiles, MarginGrowsWhereCirclesReachPastIt) {
  // Over the empty fields the first margin of a few point spacings cannot hold the long
  // faces' circles: those tiles are built again with a wider one, and still come out exact.
  const std::vector<Vector3> points = ClusteredPoints(5);
  ScratchFolder folder;
  const TiledRun tiled = Tiled(folder, points, 8.0, 40.0, std::nullopt);
  EXPECT_GT(tiled.rebuiltTiles, 0);
  ExpectSameNodes(WholeGrid(points, 8.0, std::nullopt), tiled);
}

// A survey with lines across it, shifted by an offset: a ridge drawn as a long zigzag, a
// ditch crossing it, a level kerb along a row of points that lie exactly on it, a closed
// building outline, a polyline whose vertex is a near copy of a point (welded into it) and
// a polyline on another layer that gives points only.
struct LinedSurvey {
  std::vector<Vector3> points;
  PolylineList lines;
};

LinedSurvey LinedPoints(double x0, double y0, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> at(0.0, 200.0);
  LinedSurvey survey;
  const auto ground = [&](double x, double y) { return Ground(x - x0, y - y0); };
  for (int i = 0; i < 2500; ++i) {
    const double x = x0 + at(random), y = y0 + at(random);
    survey.points.push_back({x, y, ground(x, y)});
  }
  // Points on the kerb's line, between its vertices: the kerb is split at them.
  for (int i = 1; i < 40; ++i) {
    const double x = x0 + 5.0 * i + 0.25;
    survey.points.push_back({x, y0 + 120.0, ground(x, y0 + 120.0) + 0.5});
  }
  const auto line = [&](const std::vector<std::pair<double, double>>& corners, double lift, const char* layer,
                        bool closed) {
    auto polyline = std::make_unique<Polyline25D>();
    for (const auto& [x, y] : corners)
      polyline->AppendVertex({x0 + x, y0 + y, ground(x0 + x, y0 + y) + lift});
    polyline->m_layer = layer;
    polyline->m_closed = closed;
    survey.lines.push_back(std::move(polyline));
  };
  std::vector<std::pair<double, double>> ridge;
  for (int i = 0; i <= 12; ++i)
    ridge.push_back({3.0 + 16.0 * i, 10.0 + (i % 2 == 0 ? 0.0 : 25.0) + 12.0 * i});
  line(ridge, 6.0, kBreaklineLayer, false);
  line({{0.5, 190.0}, {90.0, 100.0}, {199.5, 5.0}}, -4.0, kBreaklineLayer, false);
  line({{0.0, 120.0}, {60.0, 120.0}, {200.0, 120.0}}, 0.5, kBreaklineLayer, false);
  line({{120.0, 30.0}, {170.0, 30.0}, {170.0, 75.0}, {120.0, 75.0}}, 9.0, kBreaklineLayer, true);
  const Vector3& copied = survey.points[17];
  line({{copied.x - x0 + 0.0004, copied.y - y0 - 0.0002}, {copied.x - x0 + 30.0, copied.y - y0 + 41.0}}, 3.0,
       kBreaklineLayer, false);
  line({{40.0, 20.0}, {80.0, 60.0}}, 20.0, "TEXT", false);
  return survey;
}

TEST(DemTiles, BreaklinesAcrossTilesGiveTheWholeGrid) {
  struct Case {
    const char* name;
    double x0, y0;
    double resolution;
  };
  // At the origin, and at survey coordinates where a cut of a line at a tile's edge would
  // round off the line.
  const Case cases[] = {{"at the origin", 0.0, 0.0, 5.0},
                        {"at survey coordinates", 500000.0, 5000000.0, 4.5}};
  for (const Case& c : cases) {
    const LinedSurvey survey = LinedPoints(c.x0, c.y0, 21);
    const GridResults whole = WholeGrid(survey.points, c.resolution, std::nullopt, survey.lines);
    // The lines do change the surface: a tiled run that ignored them would differ.
    const GridResults unlined = WholeGrid(survey.points, c.resolution, std::nullopt);
    ASSERT_EQ(unlined.points.size(), whole.points.size());
    int changed = 0;
    for (std::size_t i = 0; i < whole.points.size(); ++i)
      changed += whole.points[i]->z != unlined.points[i]->z;
    EXPECT_GT(changed, 40) << c.name;
    for (const double nodesPerTile : {1.0, 3.0, 16.0, 1e6}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(nodesPerTile) + " nodes a tile side");
      ScratchFolder folder;
      const TiledRun tiled =
          Tiled(folder, survey.points, c.resolution, nodesPerTile * c.resolution, std::nullopt, survey.lines);
      EXPECT_FALSE(tiled.plan.lineSegments.empty());
      ExpectSameNodes(whole, tiled);
    }
  }
}

TEST(DemTiles, TileProgressNeverGoesBackAndEnds) {
  // Tiles over the empty fields are built several times: each build moves the bar on from
  // where the last one left it, and every tile ends full.
  ScratchFolder folder;
  const TiledRun tiled = Tiled(folder, ClusteredPoints(5), 8.0, 40.0, std::nullopt);
  BinnedPointSource source(folder / "plan", tiled.plan);
  int rebuilt = 0;
  for (std::int64_t tile = 0; tile < tiled.plan.TileCount(); ++tile) {
    SCOPED_TRACE(tile);
    BarRecorder bar;
    TileHeights heights;
    TileFigures figures;
    ASSERT_TRUE(SampleDemTile(tiled.plan, tile, source, heights, figures, &bar));
    ASSERT_EQ(bar.ranges, (std::vector<std::pair<int, int>>{{0, kDemTileSteps}}));
    ASSERT_FALSE(bar.positions.empty());
    EXPECT_TRUE(std::is_sorted(bar.positions.begin(), bar.positions.end()));
    EXPECT_EQ(std::adjacent_find(bar.positions.begin(), bar.positions.end()), bar.positions.end());
    EXPECT_EQ(bar.positions.back(), kDemTileSteps);
    // Within the tile: the load, the triangulation and each row but the last (which ends
    // the tile) move the bar.
    const auto rows = static_cast<int>(heights.nodes.r1 - heights.nodes.r0);
    EXPECT_GE(std::count_if(bar.positions.begin(), bar.positions.end(),
                            [](int p) { return p > 0 && p < kDemTileSteps; }),
              figures.builds == 1 ? rows + 1 : 2);
    rebuilt += figures.builds > 1;
  }
  EXPECT_GT(rebuilt, 0);
}

TEST(DemTiles, GridAndTilesLaidOut) {
  struct Case {
    const char* name;
    double tileSize;
    std::optional<Corners> corners;
    std::int64_t columns, rows, nodesPerTile, tilesX, tilesY;
  };
  // 2 000 000 points over 1000 x 500 m at a resolution of 1: 4 points a square metre.
  const Case cases[] = {
      {"tile from the density: about 500 000 points", 0.0, std::nullopt, 1000, 500, 354, 3, 2},
      {"tile asked for, rounded to whole nodes", 100.4, std::nullopt, 1000, 500, 100, 10, 5},
      {"tile below a node", 0.2, std::nullopt, 1000, 500, 1, 1000, 500},
      {"corners given", 250.0, Corners{{100.0, 100.0, 0.0}, {600.5, 200.0, 0.0}}, 501, 100, 250, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemPlan plan;
    plan.settings.resolution = 1.0;
    plan.settings.tileSize = c.tileSize;
    if (c.corners) {
      plan.settings.lowerLeft = c.corners->lowerLeft;
      plan.settings.upperRight = c.corners->upperRight;
    }
    plan.data.Widen(0.0, 0.0);
    plan.data.Widen(1000.0, 500.0);
    plan.points = 2000000;
    ASSERT_TRUE(LayOutDemGrid(plan));
    EXPECT_EQ(plan.columns, c.columns);
    EXPECT_EQ(plan.rows, c.rows);
    EXPECT_EQ(plan.nodesPerTile, c.nodesPerTile);
    EXPECT_EQ(plan.tilesX, c.tilesX);
    EXPECT_EQ(plan.tilesY, c.tilesY);
    // The last tile ends at the grid's last node.
    const TileNodeRange last = TileNodesOf(plan, plan.TileCount() - 1);
    EXPECT_EQ(last.c1, plan.columns);
    EXPECT_EQ(last.r1, plan.rows);
  }
  // A grid without nodes is refused.
  DemPlan empty;
  empty.settings.lowerLeft = Vector3{0.0, 5.0, 0.0};
  empty.settings.upperRight = Vector3{10.0, 4.0, 0.0};
  EXPECT_FALSE(LayOutDemGrid(empty));
}

TEST(DemTiles, PlanReadsBackExactly) {
  DemPlan plan;
  plan.settings.resolution = 0.1;
  plan.settings.noData = -32767.5;
  plan.settings.tileSize = 333.3;
  plan.settings.weldTolerance = 1.0 / 3.0;
  plan.settings.substituteZeroZ = false;
  plan.binSize = 333.3;
  plan.data.Widen(1.0 / 7.0, -2.0 / 3.0);
  plan.data.Widen(1e6 / 7.0, 5e5 / 3.0);
  plan.points = 123456789012ull;
  plan.bins = {{-3, 4}, {5, -6}};
  plan.lowerLeft = {0.1, 0.2, 0.0};
  plan.upperRight = {1e5 + 0.3, 7e4 + 0.7, 0.0};
  plan.columns = 1000003;
  plan.rows = 700005;
  plan.nodesPerTile = 3333;
  plan.tilesX = 301;
  plan.tilesY = 211;
  plan.lineVertices = {{1.0 / 3.0, 5e6 + 1.0 / 7.0, -0.0}, {2.5, -1e-300, 7.0}, {0.1, 0.2, 0.3}};
  plan.lineSegments = {{0, 1}, {2, 0}};
  ScratchFolder folder;
  ASSERT_TRUE(SaveDemPlan(folder.Path().string(), plan));
  DemPlan back;
  ASSERT_EQ(LoadDemPlan(folder.Path().string(), back), "");
  EXPECT_EQ(back.settings.resolution, plan.settings.resolution);
  EXPECT_EQ(back.settings.noData, plan.settings.noData);
  EXPECT_EQ(back.settings.weldTolerance, plan.settings.weldTolerance);
  EXPECT_EQ(back.settings.substituteZeroZ, false);
  EXPECT_EQ(back.data.minX, plan.data.minX);
  EXPECT_EQ(back.data.maxY, plan.data.maxY);
  EXPECT_EQ(back.points, plan.points);
  ASSERT_EQ(back.bins.size(), 2u);
  EXPECT_EQ(back.bins[1].iy, -6);
  EXPECT_EQ(back.upperRight.x, plan.upperRight.x);
  EXPECT_EQ(back.upperRight.y, plan.upperRight.y);
  EXPECT_EQ(back.columns, plan.columns);
  EXPECT_EQ(back.tilesY, plan.tilesY);
  ASSERT_EQ(back.lineVertices.size(), 3u);
  EXPECT_EQ(back.lineVertices[0].y, plan.lineVertices[0].y);
  EXPECT_EQ(back.lineVertices[1].y, plan.lineVertices[1].y);
  EXPECT_EQ(back.lineSegments, plan.lineSegments);
  // A plan without lines leaves no lines of an earlier one behind.
  plan.lineSegments.clear();
  ASSERT_TRUE(SaveDemPlan(folder.Path().string(), plan));
  ASSERT_EQ(LoadDemPlan(folder.Path().string(), back), "");
  EXPECT_TRUE(back.lineSegments.empty());

  // A plan cut short is refused, not taken with defaults.
  ScratchFolder cut;
  cut.Write("plan.txt", "resolution 0x1p+0\nnodata 0x0p+0\n");
  DemPlan partial;
  EXPECT_NE(LoadDemPlan(cut.Path().string(), partial), "");
  // So are lines cut short, or naming a vertex they do not hold.
  plan.lineSegments = {{0, 1}, {2, 0}};
  ScratchFolder lines;
  ASSERT_TRUE(SaveDemPlan(lines.Path().string(), plan));
  std::filesystem::resize_file(lines.Path() / "lines.bin", 8 + 16 + 3 * 24 + 8);
  EXPECT_NE(LoadDemPlan(lines.Path().string(), partial), "");
  plan.lineSegments = {{0, 3}};
  ASSERT_TRUE(SaveDemPlan(lines.Path().string(), plan));
  EXPECT_NE(LoadDemPlan(lines.Path().string(), partial), "");
}

}  // namespace
}  // namespace varnelo::testing
