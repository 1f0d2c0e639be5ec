#include "processing/Tin.h"

#include <chrono>
#include <ctime>
#include <vector>

#include "geometry/Orientation.h"
#include "processing/Cleanup.h"
#include "processing/Grid.h"
#include "processing/InsertionOrder.h"
#include "processing/LocateAhead.h"
#include "processing/PlaneOrder.h"
#include "processing/Random15.h"
#include "support/HelperThread.h"
#include "support/ObjectPool.h"
#include "support/StatusTexts.h"

namespace varnelo {

namespace {

// What a build makes per vertex: two current faces and three edges (a triangulation's
// counts), and nine history nodes for uniform points (the three faces of a split and two
// for each of the three flips that follow on average), with a quarter more for inputs that
// flip more; a build that needs still more records makes them as it goes.
constexpr std::size_t kFacesPerVertex = 2;
constexpr std::size_t kEdgesPerVertex = 3;
constexpr std::size_t kNodesPerVertex = 9;
// From this many vertices on, the insertion order is drawn on a thread of its own.
constexpr std::size_t kDrawnAside = 1024;

constexpr std::size_t FaceRecords(std::size_t vertices) {
  return kFacesPerVertex * vertices + 16;
}
constexpr std::size_t EdgeRecords(std::size_t vertices) {
  return kEdgesPerVertex * vertices + 16;
}
constexpr std::size_t NodeRecords(std::size_t vertices) {
  return kNodesPerVertex * vertices + vertices / 4 + 64;
}

template <typename T>
constexpr std::size_t BlocksFor(std::size_t records) {
  return (records + ObjectPool<T>::kPerBlock - 1) / ObjectPool<T>::kPerBlock;
}

// The pool blocks a build makes for its vertices' new layout, its faces, edges and nodes.
std::size_t BuildBlocks(std::size_t vertices) {
  return BlocksFor<Vertex25D>(vertices + 3) + BlocksFor<Face25D>(FaceRecords(vertices)) +
         BlocksFor<Edge25D>(EdgeRecords(vertices)) + BlocksFor<LocationNode>(NodeRecords(vertices));
}

// The insertions: the queue from its back, with the progress position before each
// vertex. The searches run ahead of the insertions. False when the progress asked to cancel,
// which it is asked only where the position moves: a hundred times a build.
bool InsertAll(TinBuilder& builder, std::vector<Vertex25D*>& queue, ProgressReporter& progress) {
  progress.SetProgressRange(0, 100);
  const double total = static_cast<double>(queue.size());
  int last = 0;
  // A worker thread pays off once there are more than a thousand points to search for.
  LocateAhead ahead(builder.Hierarchy(), queue.size() >= 1024);
  std::size_t unsearched = queue.size();  // the queue below this position has no search yet
  while (!queue.empty()) {
    const int pos = static_cast<int>(100.0 - (static_cast<double>(queue.size()) / total) * 100.0);
    if (pos != last) {
      progress.SetProgressPos(pos);
      progress.PumpMessages();
      last = pos;
      if (progress.CancelRequested()) return false;
    }
    while (!ahead.IsFull() && unsearched > 0) {
      --unsearched;
      ahead.Add(queue[unsearched]->x, queue[unsearched]->y);
    }
    // The next insertions' neighbourhoods are read a little more each turn, so that each
    // insertion finds most of its memory waiting.
    ahead.PrefetchAhead();
    if (queue.size() > LocateAhead::kPrefetchDistance)
      __builtin_prefetch(queue[queue.size() - 1 - LocateAhead::kPrefetchDistance], 1);
    Vertex25D* p = queue.back();
    queue.pop_back();
    builder.InsertLocated(p, ahead.Next());  // a vertex that cannot be placed is left out
  }
  return true;
}

// BuildTin up to the hull covering, the copies not yet attached; byPosition, when given,
// receives the vertex records in the order of the vertex list before the build.
std::unique_ptr<TinBuilder> BuildTinKeeping(Mesh25D& mesh, ProgressReporter& progress,
                                            std::optional<std::uint32_t> seed,
                                            std::vector<Vertex25D*>* byPosition);

}  // namespace

std::unique_ptr<TinBuilder> BuildTin(Mesh25D& mesh, ProgressReporter& progress,
                                     std::optional<std::uint32_t> seed) {
  std::unique_ptr<TinBuilder> builder = BuildTinKeeping(mesh, progress, seed, nullptr);
  if (builder != nullptr) builder->AttachCopies();
  return builder;
}

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

namespace {

// BuildConstrainedTin up to its segments, the copies not yet attached.
std::unique_ptr<TinBuilder> ConstrainKeeping(Mesh25D& mesh, ProgressReporter& progress,
                                             const TinConstraints& constraints, ConstraintCounts& counts,
                                             std::optional<std::uint32_t> seed) {
  auto started = std::chrono::steady_clock::now();
  std::vector<BreaklineSegment> segments;
  const auto vertices = static_cast<std::int32_t>(mesh.m_vertices.size());
  for (const BreaklineSegment& s : constraints.segments) {
    if (s[0] >= 0 && s[0] < vertices && s[1] >= 0 && s[1] < vertices) {
      segments.push_back(s);
    } else {
      ++counts.failed;
    }
  }
  counts.crossings = SplitAtCrossings(mesh, segments);
  counts.seconds = SecondsSince(started);
  // The build moves the vertex records and lists them in insertion order: the segments
  // name the records by their positions before that.
  std::vector<Vertex25D*> byPosition;
  std::unique_ptr<TinBuilder> builder = BuildTinKeeping(mesh, progress, seed, &byPosition);
  if (builder == nullptr) return nullptr;
  started = std::chrono::steady_clock::now();
  for (const BreaklineSegment& s : segments) {
    Vertex25D* a = byPosition[At(s[0])];
    Vertex25D* b = byPosition[At(s[1])];
    if (SamePosition(*a, *b)) continue;  // welded into one vertex
    if (!builder->InsertConstraint(a, b, counts.segments)) ++counts.failed;
  }
  counts.seconds += SecondsSince(started);
  return builder;
}

}  // namespace

std::unique_ptr<TinBuilder> BuildConstrainedTin(Mesh25D& mesh, ProgressReporter& progress,
                                                const TinConstraints& constraints, ConstraintCounts& counts,
                                                std::optional<std::uint32_t> seed) {
  std::unique_ptr<TinBuilder> builder = ConstrainKeeping(mesh, progress, constraints, counts, seed);
  // Copies join the faces only now: the segments' walks meet one vertex per position.
  if (builder != nullptr) builder->AttachCopies();
  return builder;
}

std::unique_ptr<TinBuilder> BuildDrapedTin(Mesh25D& mesh, ProgressReporter& progress,
                                           const TinConstraints& constraints, const SurfaceLines& lines,
                                           ConstraintCounts& counts, DrapeCounts& drapeCounts,
                                           std::optional<std::uint32_t> seed) {
  std::unique_ptr<TinBuilder> builder = ConstrainKeeping(mesh, progress, constraints, counts, seed);
  if (builder == nullptr) return nullptr;
  DrapeLines(*builder, mesh, lines, drapeCounts);
  builder->AttachCopies();
  return builder;
}

namespace {

std::unique_ptr<TinBuilder> BuildTinKeeping(Mesh25D& mesh, ProgressReporter& progress,
                                            std::optional<std::uint32_t> seed,
                                            std::vector<Vertex25D*>* byPosition) {
  progress.SetStatusText(kCreatingTinStatus);
  // The records' pages are touched on a spare processor while this one lays out the vertices.
  BlockCache::StartFilling(BuildBlocks(mesh.m_vertices.size()));
  // The draws of the insertion order depend on nothing but the vertex count: with a second
  // processor they are made meanwhile.
  Random15 random(seed ? *seed : static_cast<std::uint32_t>(std::time(nullptr)));
  std::vector<std::uint32_t> drawn;
  {
    const std::size_t count = mesh.m_vertices.size();
    auto draw = [&] { drawn = DrawInsertionPositions(count, random); };
    HelperThread drawer;
    const bool drawnAside = count >= kDrawnAside && drawer.Start(draw);
    // The build reads each vertex with its neighbours in the plane, in random order: records
    // laid out along a space-filling curve put those neighbours on shared cache lines and pages.
    const std::vector<std::uint32_t> order =
        HilbertOrder(mesh.m_vertices, mesh.m_minX, mesh.m_minY, mesh.m_maxX, mesh.m_maxY);
    mesh.ReorderVertexRecords(order);
    if (byPosition != nullptr) *byPosition = mesh.m_vertices;
    if (drawnAside) {
      drawer.Join();
    } else {
      draw();
    }
  }
  std::vector<Vertex25D*> queue = TakeInQueueOrder(mesh.m_vertices, drawn);

  auto builder = std::make_unique<TinBuilder>(mesh);
  // The records of the build are made ready and their pages touched before the search
  // thread starts: a page fault taken during the build stalls both threads. The blocks
  // filled ahead are taken as they are; the rest are made and touched here.
  BlockCache::StopFilling();
  std::vector<unsigned char*> fresh;
  const std::size_t n = queue.size();
  mesh.PrepareRecords(n, FaceRecords(n), EdgeRecords(n), fresh);
  builder->Hierarchy().PrepareNodes(NodeRecords(n), fresh);
  TouchPages(fresh);
  if (!InsertAll(*builder, queue, progress)) return nullptr;
  builder->CoverHull();
  return builder;
}

}  // namespace

void PrepareTinRecordsAhead(std::size_t vertices) {
  // The weld makes the vertex records before the build lays them out anew.
  BlockCache::StartFilling(BlocksFor<Vertex25D>(vertices) + BuildBlocks(vertices));
}

bool CreateTin(Mesh25D& mesh, const GridRequest& request, GridResults& grid, ProgressReporter& progress,
               std::optional<std::uint32_t> seed) {
  const std::unique_ptr<TinBuilder> builder = BuildTin(mesh, progress, seed);
  if (builder == nullptr) return false;
  if (request.createGrid && !CreateGrid(mesh, builder->Hierarchy(), request, grid, progress)) return false;
  return CleanupTin(mesh, builder->Hierarchy(), progress);
}

bool CreateTin(Mesh25D& mesh, const GridRequest& request, GridResults& grid, ProgressReporter& progress,
               const TinConstraints& constraints, ConstraintCounts& counts,
               std::optional<std::uint32_t> seed) {
  const std::unique_ptr<TinBuilder> builder = BuildConstrainedTin(mesh, progress, constraints, counts, seed);
  if (builder == nullptr) return false;
  if (request.createGrid && !CreateGrid(mesh, builder->Hierarchy(), request, grid, progress)) return false;
  return CleanupTin(mesh, builder->Hierarchy(), progress);
}

}  // namespace varnelo
