#include "processing/Contours.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <exception>
#include <future>

#include "processing/MeshWalk.h"
#include "support/HelperThread.h"

namespace varnelo {

namespace {

// Beyond this the level index of a height is no whole number a double holds exactly.
constexpr double kMaxIndexMagnitude = 9.0e15;

// The crossings gone through between two reports of a trace.
constexpr std::int64_t kReportEvery = 4096;

// Above more than this many face crossings of all levels together the result would not fit
// in memory as a drawing either.
constexpr std::int64_t kMaxCrossings = 200000000;

// The smallest i whose level lies above z.
std::int64_t FirstLevelAbove(const ContourRequest& request, double z) {
  auto i = static_cast<std::int64_t>(std::floor((z - request.m_base) / request.m_interval)) + 1;
  while (ContourLevel(request, i - 1) > z) --i;
  while (ContourLevel(request, i) <= z) ++i;
  return i;
}

// The largest i whose level lies at or below z.
std::int64_t LastLevelAtOrBelow(const ContourRequest& request, double z) {
  auto i = static_cast<std::int64_t>(std::floor((z - request.m_base) / request.m_interval));
  while (ContourLevel(request, i + 1) <= z) ++i;
  while (ContourLevel(request, i) > z) --i;
  return i;
}

bool IndexFits(const ContourRequest& request, double z) {
  return std::fabs((z - request.m_base) / request.m_interval) < kMaxIndexMagnitude;
}

/* How a level crosses a face: the corner on its own side of the level (the lone corner)
 * and the two sides next to it. With higher ground on the left, the contour enters
 * through one of them and leaves through the other:
 *
 *            lone (above)                      lone (below)
 *              /    \                            /    \
 *      exit  <-------  entry             entry  ------->  exit
 *            /        \                        /        \
 *
 * Slot s of a face is the side from corner s to corner s + 1, counter-clockwise. */
struct FaceCrossing {
  int entry;
  int exit;
};

FaceCrossing CrossingOf(const Face25D& f, double level) {
  const bool above0 = f.m_v[0]->z >= level;
  const bool above1 = f.m_v[1]->z >= level;
  const bool above2 = f.m_v[2]->z >= level;
  int lone = 0;
  if (above0 == above1) {
    lone = 2;
  } else if (above0 == above2) {
    lone = 1;
  }
  const int before = (lone + 2) % 3;  // the side from the previous corner to the lone one
  const bool loneAbove = f.Corner(lone)->z >= level;
  return loneAbove ? FaceCrossing{lone, before} : FaceCrossing{before, lone};
}

const Vertex25D* CornerAt(const Face25D& f, int slot) {
  return f.Corner(slot % 3);
}

// Where the level crosses the side in the given slot: interpolated from its lower end, so
// both faces of the side find the same point.
Vector3 SidePoint(const Face25D& f, int slot, double level) {
  const Vertex25D* a = CornerAt(f, slot);
  const Vertex25D* b = CornerAt(f, slot + 1);
  if (a->z >= level) std::swap(a, b);
  const double t = (level - a->z) / (b->z - a->z);
  return {a->x + t * (b->x - a->x), a->y + t * (b->y - a->y), level};
}

// A mesh made face by face without sides (as some callers draw one) joins no segments.
const Face25D* FaceBeyond(const Face25D& f, int slot) {
  const Vertex25D* a = CornerAt(f, slot);
  const Vertex25D* b = CornerAt(f, slot + 1);
  // Slot s holds the side from corner s where the build keeps its order: one record to read.
  const Edge25D* direct = f.Side(slot % 3);
  if (direct != nullptr && Joins(*direct, a, b)) return FaceAcross(*direct, &f);
  for (const Edge25D* side : f.m_e) {
    if (side != nullptr && Joins(*side, a, b)) return FaceAcross(*side, &f);
  }
  return nullptr;
}

// A contour through a vertex at the level meets it on several sides in a row.
void AppendDistinct(std::vector<Vector3>& line, const Vector3& p) {
  if (line.empty() || line.back().x != p.x || line.back().y != p.y) line.push_back(p);
}

bool HasFiniteHeights(const Face25D& f) {
  return std::isfinite(f.m_v[0]->z) && std::isfinite(f.m_v[1]->z) && std::isfinite(f.m_v[2]->z);
}

class Tracer {
 public:
  explicit Tracer(std::vector<std::int32_t>& stamps) : m_stamps(stamps) {}

  // Follows the contour of the level through `start` both ways until it closes or meets
  // the outline at both ends; marks every face it passes with the stamp.
  ContourLine Trace(const Face25D& start, double level, std::int32_t stamp) {
    ContourLine line;
    line.m_level = level;
    FaceCrossing crossing = CrossingOf(start, level);
    AppendDistinct(line.m_vertices, SidePoint(start, crossing.entry, level));
    const Face25D* f = &start;
    for (;;) {
      Mark(*f, stamp);
      AppendDistinct(line.m_vertices, SidePoint(*f, crossing.exit, level));
      const Face25D* next = FaceBeyond(*f, crossing.exit);
      if (next == &start) {
        line.m_closed = true;
        break;
      }
      if (next == nullptr || IsMarked(*next, stamp)) break;
      f = next;
      crossing = CrossingOf(*f, level);
    }
    if (line.m_closed) {
      const Vector3& first = line.m_vertices.front();
      if (line.m_vertices.size() > 1 && line.m_vertices.back().x == first.x &&
          line.m_vertices.back().y == first.y)
        line.m_vertices.pop_back();
      return line;
    }
    // Open: the part before the start, walked backwards from it to the outline.
    std::vector<Vector3> before;
    f = FaceBeyond(start, CrossingOf(start, level).entry);
    while (f != nullptr && !IsMarked(*f, stamp)) {
      Mark(*f, stamp);
      crossing = CrossingOf(*f, level);
      before.push_back(SidePoint(*f, crossing.entry, level));
      f = FaceBeyond(*f, crossing.entry);
    }
    if (!before.empty()) {
      std::vector<Vector3> joined;
      joined.reserve(before.size() + line.m_vertices.size());
      for (auto p = before.rbegin(); p != before.rend(); ++p) AppendDistinct(joined, *p);
      for (const Vector3& p : line.m_vertices) AppendDistinct(joined, p);
      line.m_vertices = std::move(joined);
    }
    return line;
  }

  bool IsMarked(const Face25D& f, std::int32_t stamp) const { return m_stamps[At(f.m_index)] == stamp; }

 private:
  void Mark(const Face25D& f, std::int32_t stamp) { m_stamps[At(f.m_index)] = stamp; }

  std::vector<std::int32_t>& m_stamps;
};

}  // namespace

ContourResult TraceContours(const Mesh25D& mesh, const ContourRequest& request, FileProgress::Part progress) {
  ContourResult result;
  if (!(request.m_interval > 0.0) || !std::isfinite(request.m_interval) || !std::isfinite(request.m_base)) {
    result.m_error = kContourIntervalMessage;
    return result;
  }

  // The levels that cross some face, and the crossings of each level, faces in list order.
  double minZ = 0.0;
  double maxZ = 0.0;
  bool any = false;
  for (const Face25D* f : mesh.m_faces) {
    if (!HasFiniteHeights(*f)) continue;
    for (const Vertex25D* v : f->m_v) {
      minZ = any ? std::min(minZ, v->z) : v->z;
      maxZ = any ? std::max(maxZ, v->z) : v->z;
      any = true;
    }
  }
  if (!any) return result;
  if (!IndexFits(request, minZ) || !IndexFits(request, maxZ)) {
    result.m_error = "Too many contour levels for the interval.";
    return result;
  }
  const std::int64_t lowest = FirstLevelAbove(request, minZ);
  const std::int64_t highest = LastLevelAtOrBelow(request, maxZ);
  if (highest < lowest) return result;
  if (highest - lowest + 1 > kMaxContourLevels) {
    result.m_error = "Too many contour levels for the interval.";
    return result;
  }
  const auto levels = static_cast<std::size_t>(highest - lowest + 1);

  std::vector<std::int64_t> starts(levels + 1, 0);
  auto levelRange = [&](const Face25D& f, std::int64_t& first, std::int64_t& last) {
    const double low = std::min({f.m_v[0]->z, f.m_v[1]->z, f.m_v[2]->z});
    const double high = std::max({f.m_v[0]->z, f.m_v[1]->z, f.m_v[2]->z});
    first = FirstLevelAbove(request, low) - lowest;
    last = LastLevelAtOrBelow(request, high) - lowest;
  };
  std::int64_t crossings = 0;
  for (const Face25D* f : mesh.m_faces) {
    if (!HasFiniteHeights(*f)) continue;
    std::int64_t first = 0;
    std::int64_t last = 0;
    levelRange(*f, first, last);
    if (last < first) continue;
    ++starts[static_cast<std::size_t>(first)];
    --starts[static_cast<std::size_t>(last) + 1];
    crossings += last - first + 1;
  }
  if (crossings > kMaxCrossings) {
    result.m_error = "Too many contour segments for the interval.";
    return result;
  }
  // From a difference array to the count per level, then to where each level's list starts.
  std::int64_t running = 0;
  std::vector<std::int64_t> offsets(levels + 1, 0);
  for (std::size_t k = 0; k < levels; ++k) {
    running += starts[k];
    offsets[k + 1] = offsets[k] + running;
  }
  std::vector<std::int32_t> faces(static_cast<std::size_t>(crossings));
  std::vector<std::int64_t> fill(offsets.begin(), offsets.end() - 1);
  for (const Face25D* f : mesh.m_faces) {
    if (!HasFiniteHeights(*f)) continue;
    std::int64_t first = 0;
    std::int64_t last = 0;
    levelRange(*f, first, last);
    for (std::int64_t k = first; k <= last; ++k)
      faces[static_cast<std::size_t>(fill[static_cast<std::size_t>(k)]++)] = f->m_index;
  }

  // The levels are independent of each other: a helper traces the upper ones, split where
  // the crossings are half done, each thread marking faces in stamps of its own. Both count
  // the crossings they have gone through; only this thread reports them and asks whether to
  // stop, and tells the helper through `stop`.
  std::atomic<std::int64_t> done{0};
  std::atomic<bool> stop{false};
  std::int64_t reported = 0;
  const auto report = [&] {
    if (!progress) return;
    const std::int64_t now = done.load(std::memory_order_relaxed);
    if (now != reported) {
      reported = now;
      progress.Advance(static_cast<std::uint64_t>(now), static_cast<std::uint64_t>(crossings));
    }
    if (progress.Cancelled()) stop.store(true, std::memory_order_relaxed);
  };
  const auto traceLevels = [&](std::size_t first, std::size_t last, std::vector<ContourLine>& lines,
                               bool reports) {
    std::vector<std::int32_t> stamps(mesh.m_faces.size(), -1);
    Tracer tracer(stamps);
    std::int64_t batch = 0;
    for (std::size_t k = first; k < last; ++k) {
      const std::int64_t index = lowest + static_cast<std::int64_t>(k);
      const double level = ContourLevel(request, index);
      const auto stamp = static_cast<std::int32_t>(k);
      for (auto at = offsets[k]; at < offsets[k + 1]; ++at) {
        if (++batch == kReportEvery) {
          done.fetch_add(batch, std::memory_order_relaxed);
          batch = 0;
          if (reports) report();
          if (stop.load(std::memory_order_relaxed)) return;
        }
        const Face25D& f = *mesh.m_faces[At(faces[at])];
        if (tracer.IsMarked(f, stamp)) continue;
        ContourLine line = tracer.Trace(f, level, stamp);
        if (line.m_vertices.size() < 2 || (line.m_closed && line.m_vertices.size() < 3)) continue;
        line.m_levelIndex = index;
        lines.push_back(std::move(line));
      }
    }
    done.fetch_add(batch, std::memory_order_relaxed);
  };
  const auto half = std::lower_bound(offsets.begin(), offsets.end() - 1, crossings / 2);
  const auto split = static_cast<std::size_t>(half - offsets.begin());
  std::vector<ContourLine> upper;
  std::promise<void> helperDone;
  std::future<void> helperFinished = helperDone.get_future();
  HelperThread helper;
  const bool shared = split < levels && helper.Start([&] {
    try {
      traceLevels(split, levels, upper, false);
      helperDone.set_value();
    } catch (...) {
      helperDone.set_exception(std::current_exception());  // thrown again below
    }
  });
  traceLevels(0, shared ? split : levels, result.m_lines, true);
  if (shared) {
    // The bar follows the helper's part while this thread waits for it.
    constexpr std::chrono::milliseconds kWaitReports{50};
    while (helperFinished.wait_for(kWaitReports) != std::future_status::ready) report();
    helperFinished.get();
  }
  helper.Join();
  report();
  if (stop.load(std::memory_order_relaxed)) {
    result.m_lines.clear();
    result.m_cancelled = true;
    return result;
  }
  result.m_lines.reserve(result.m_lines.size() + upper.size());
  for (ContourLine& line : upper) result.m_lines.push_back(std::move(line));
  return result;
}

ContourEstimate EstimateContours(const Mesh25D& mesh, const ContourRequest& request) {
  ContourEstimate estimate;
  if (!(request.m_interval > 0.0) || !std::isfinite(request.m_interval) || mesh.m_faces.empty())
    return estimate;
  // Each face a level crosses gives the level's line one vertex: the height span of a face
  // over the interval is the number of levels through it, on average.
  constexpr std::size_t kSample = 65536;
  const std::size_t total = mesh.m_faces.size();
  const std::size_t step = std::max<std::size_t>(1, total / kSample);
  double crossings = 0.0;
  double minZ = 0.0;
  double maxZ = 0.0;
  std::size_t sampled = 0;
  for (std::size_t i = 0; i < total; i += step) {
    const Face25D& f = *mesh.m_faces[i];
    if (!HasFiniteHeights(f)) continue;
    const double low = std::min({f.m_v[0]->z, f.m_v[1]->z, f.m_v[2]->z});
    const double high = std::max({f.m_v[0]->z, f.m_v[1]->z, f.m_v[2]->z});
    crossings += (high - low) / request.m_interval;
    minZ = sampled == 0 ? low : std::min(minZ, low);
    maxZ = sampled == 0 ? high : std::max(maxZ, high);
    ++sampled;
  }
  if (sampled == 0) return estimate;
  estimate.vertices = crossings * (static_cast<double>(total) / static_cast<double>(sampled));
  estimate.levels = (maxZ - minZ) / request.m_interval;
  return estimate;
}

}  // namespace varnelo
