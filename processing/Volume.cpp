/*
 * Computes how much of a top surface lies above and below a base, as volumes and plan areas, and
 * samples the height difference at single points. Top and base are first indexed around one
 * origin, since their planes are later evaluated at the same x and y. The top's faces are then
 * measured in two halves: each face is cut into convex pieces, the height difference is taken at
 * every piece's corners, and an integrator adds the piece to the sums of its half. The caller's
 * figures are written only once both halves have finished.
 */
#include "processing/Volume.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <vector>

#include "processing/TinOverlay.h"
#include "support/HelperThread.h"
#include "support/StatusTexts.h"

namespace varnelo {

namespace {

constexpr int kProgressSteps = 100;

// Running totals of one face or one half. Cut is kept as a positive volume, and regionArea also
// takes pieces where the difference is zero throughout, so it can exceed fillArea plus cutArea.
struct VolumeSums {
  double fill = 0.0;
  double cut = 0.0;
  double fillArea = 0.0;
  double cutArea = 0.0;
  double regionArea = 0.0;
  double topArea3d = 0.0;
};

// Integrates a linear function over convex pieces: its value is given at their corners.
class PieceIntegrator {
 public:
  // Adds the piece with the difference's values at its corners (in `values`) to the sums;
  // stretch is the top face's 3D area per plan area.
  void Add(const ConvexPolygon& piece, const std::vector<double>& values, double stretch, VolumeSums& sums) {
    const double area = 0.5 * DoubleArea(piece);
    // Written as a negation so that a NaN area is dropped too, along with pieces that are empty or
    // run clockwise.
    if (!(area > 0.0)) return;
    sums.regionArea += area;
    sums.topArea3d += area * stretch;
    // A corner at exactly zero sets neither flag. A piece that merely touches the base is
    // therefore integrated whole, and one that is zero at every corner adds to no volume.
    bool above = false;
    bool below = false;
    for (const double d : values) {
      above = above || d > 0.0;
      below = below || d < 0.0;
    }
    if (above && !below) {
      sums.fill += Integral(piece, values);
      sums.fillArea += area;
    } else if (below && !above) {
      // The integral is negative here, so subtracting it makes the cut grow.
      sums.cut -= Integral(piece, values);
      sums.cutArea += area;
    } else if (above && below) {
      // Both calls fill the same two buffers, so the positive part has to be summed before the
      // second call overwrites it.
      Split(piece, values, true, m_part, m_partValues);
      sums.fill += Integral(m_part, m_partValues);
      sums.fillArea += 0.5 * DoubleArea(m_part);
      Split(piece, values, false, m_part, m_partValues);
      sums.cut -= Integral(m_part, m_partValues);
      sums.cutArea += 0.5 * DoubleArea(m_part);
    }
  }

 private:
  // Over a fan of triangles from the first corner: each triangle's area times the mean of
  // its corners' values, exact for a linear function.
  static double Integral(const ConvexPolygon& piece, const std::vector<double>& values) {
    const ClipVertex& o = piece[0];
    double sum = 0.0;
    for (std::size_t i = 1; i + 1 < piece.size(); ++i) {
      const double twice =
          (piece[i].x - o.x) * (piece[i + 1].y - o.y) - (piece[i].y - o.y) * (piece[i + 1].x - o.x);
      sum += twice * (values[0] + values[i] + values[i + 1]);
    }
    // Two of the six undoes the doubled triangle area and three makes the mean of the corner
    // values. A triangle (0,0), (1,0), (0,1) with values 0, 0, 3 has twice = 1 and sum = 3, giving
    // 0.5: its area 0.5 times the mean 1.
    return sum / 6.0;
  }

  // The part of the piece where the values are at or above zero (positive) or at or below
  // it, with the values at its corners: 0 where it was cut.
  static void Split(const ConvexPolygon& piece, const std::vector<double>& values, bool positive,
                    ConvexPolygon& part, std::vector<double>& partValues) {
    part.clear();
    partValues.clear();
    const double sign = positive ? 1.0 : -1.0;
    const std::size_t n = piece.size();
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t j = i + 1 == n ? 0 : i + 1;
      // Flipping the sign lets one test serve both parts. The values stored below keep their own
      // sign, which the caller relies on for the cut.
      const double fp = sign * values[i];
      const double fq = sign * values[j];
      if (fp >= 0.0) {
        part.push_back(piece[i]);
        partValues.push_back(values[i]);
      }
      // Strict signs on both ends: a corner at zero has already been added as itself, so a cut
      // there would double it, and fp - fq cannot be zero. With values 1 and -3, t = 1 / 4, a
      // quarter of the way along the side; the pass for the other part gets -1 / -4, the same
      // point, so the two parts meet without a gap.
      if ((fp > 0.0 && fq < 0.0) || (fp < 0.0 && fq > 0.0)) {
        const double t = fp / (fp - fq);
        part.push_back({piece[i].x + t * (piece[j].x - piece[i].x),
                        piece[i].y + t * (piece[j].y - piece[i].y), kNoSide});
        partValues.push_back(0.0);
      }
    }
  }

  ConvexPolygon m_part;
  std::vector<double> m_partValues;
};

// Boxes that do not meet give a minimum above the maximum: x ranges 0 to 2 and 5 to 7 become minX
// 5 and maxX 2.
PlanarBox Intersection(const PlanarBox& a, const PlanarBox& b) {
  return {std::max(a.minX, b.minX), std::max(a.minY, b.minY), std::min(a.maxX, b.maxX),
          std::min(a.maxY, b.maxY)};
}

// Measures the top's faces [first, last) into sums. Reports to the progress, when given,
// over the range [stepFrom, stepTo); stops early, returning false, when it asks to cancel or
// `stop` is set.
class FaceMeasurer {
 public:
  FaceMeasurer(const FaceIndex& top, const VolumeBase& base, const BoundaryRegion* region)
      : m_top(top), m_base(base), m_region(region) {
    // The overlay keeps marks and buffers for one search at a time, so each measurer owns one.
    // Without a base surface it stays empty, which is how Measure knows to use the level.
    if (base.m_surface != nullptr) m_overlay.emplace(*base.m_surface);
  }

  bool Measure(std::size_t first, std::size_t last, ProgressReporter* progress, int stepFrom, int stepTo,
               const std::atomic<bool>& stop, VolumeSums& total) {
    const std::size_t count = last - first;
    const int steps = stepTo - stepFrom;
    std::size_t nextReport = first;
    int step = 0;
    ConvexPolygon triangle(3);
    for (std::size_t i = first; i < last; ++i) {
      if (i == nextReport) {
        // Relaxed order is enough because the flag guards no other data.
        if (stop.load(std::memory_order_relaxed)) return false;
        if (progress != nullptr) {
          progress->SetProgressPos(stepFrom + step);
          progress->PumpMessages();
          if (progress->CancelRequested()) return false;
        }
        ++step;
        // With first 0, 1000 faces and 100 steps the reports fall on faces 0, 10, 20 and so on.
        // The maximum keeps the divisor from being zero for the helper, which is given an empty
        // range.
        nextReport =
            first + count * static_cast<std::size_t>(step) / static_cast<std::size_t>(std::max(steps, 1));
      }
      const auto f = static_cast<std::uint32_t>(i);
      const FacePlane plane = m_top.Plane(f);
      // Length of the plane's upward normal (-gx, -gy, 1), so the factor from plan area to sloped
      // area: a slope of 0.75 along x alone gives the root of 1.5625, which is 1.25.
      const double stretch = std::sqrt(1.0 + plane.gx * plane.gx + plane.gy * plane.gy);
      for (int k = 0; k < 3; ++k) {
        const Vector3& v = m_top.Corner(f, k);
        triangle[At(k)] = {v.x, v.y, kNoSide};
      }
      m_cells.clear();
      if (m_region != nullptr) {
        m_region->CutInside(triangle, m_cells, m_scratch);
      } else {
        m_cells.push_back(triangle);
      }
      // Summing a face by itself first adds its small pieces to each other before they meet the
      // large total, which loses less to rounding.
      VolumeSums face;
      for (const ConvexPolygon& cell : m_cells) {
        if (!m_overlay) {
          m_values.resize(cell.size());
          for (std::size_t k = 0; k < cell.size(); ++k)
            m_values[k] = plane.At(cell[k].x, cell[k].y) - m_base.m_level;
          m_integrator.Add(cell, m_values, stretch, face);
          continue;
        }
        // The piece is the overlay's own buffer, refilled for the next base face, so it is used up
        // inside the callback and no reference to it is kept.
        m_overlay->ForEachPiece(cell, [&](const ConvexPolygon& piece, std::uint32_t b) {
          const FacePlane under = m_base.m_surface->Plane(b);
          m_values.resize(piece.size());
          for (std::size_t k = 0; k < piece.size(); ++k) {
            m_values[k] = plane.At(piece[k].x, piece[k].y) - under.At(piece[k].x, piece[k].y);
          }
          m_integrator.Add(piece, m_values, stretch, face);
        });
      }
      total.fill += face.fill;
      total.cut += face.cut;
      total.fillArea += face.fillArea;
      total.cutArea += face.cutArea;
      total.regionArea += face.regionArea;
      total.topArea3d += face.topArea3d;
    }
    return true;
  }

 private:
  const FaceIndex& m_top;
  // A copy of the pointer and level only; the index it points to has to outlive the measurer.
  VolumeBase m_base;
  const BoundaryRegion* m_region;
  std::optional<TinOverlay> m_overlay;
  PieceIntegrator m_integrator;
  BoundaryCutScratch m_scratch;
  std::vector<ConvexPolygon> m_cells;
  std::vector<double> m_values;
};

}  // namespace

namespace {

template <typename Surface>
VolumeIndexes IndexBoth(const Surface& top, const Surface* base) {
  VolumeIndexes indexes;
  const PlanarPoint origin = CentreOf(top);
  // The helper writes only m_base and this thread only m_top, so they need no lock. If the helper
  // does not start, the base is built here instead.
  HelperThread helper;
  if (base != nullptr) {
    if (!helper.Start([&] { indexes.m_base = std::make_unique<FaceIndex>(*base, origin); }))
      indexes.m_base = std::make_unique<FaceIndex>(*base, origin);
  }
  indexes.m_top = std::make_unique<FaceIndex>(top, origin, false);
  // The helper's work refers to locals of this function, so it must end before they are returned.
  helper.Join();
  return indexes;
}

}  // namespace

VolumeIndexes IndexForVolumes(const TinFaces& top, const TinFaces* base) {
  return IndexBoth(top, base);
}

VolumeIndexes IndexForVolumes(const Mesh25D& top, const Mesh25D* base) {
  return IndexBoth(top, base);
}

bool MeasureVolumes(const FaceIndex& top, const VolumeBase& base, const BoundaryRegion* region,
                    ProgressReporter& progress, VolumeFigures& figures) {
  progress.SetStatusText(kMeasuringVolumesStatus);
  progress.SetProgressRange(0, kProgressSteps);
  progress.SetProgressPos(0);
  // The faces lie in tiles: each half is a part of the plan of its own.
  const std::size_t faces = top.FaceCount();
  // The split falls on the same face, and each half has its own sums, with or without a helper, so
  // the faces are added in the same order either way.
  const std::size_t middle = faces / 2;
  VolumeSums firstHalf;
  VolumeSums secondHalf;
  std::atomic<bool> stop{false};
  bool secondDone = false;
  bool firstDone = false;
  {
    HelperThread helper;
    const bool helped = helper.Start([&] {
      FaceMeasurer measurer(top, base, region);
      // No progress is passed, so reports and message pumping stay on the calling thread.
      secondDone = measurer.Measure(middle, faces, nullptr, 0, 0, stop, secondHalf);
    });
    FaceMeasurer measurer(top, base, region);
    // Without a helper this thread does both halves, so the first fills the bar to 50 and the
    // second goes on from there to 100.
    firstDone = measurer.Measure(0, middle, &progress, 0, helped ? kProgressSteps : kProgressSteps / 2, stop,
                                 firstHalf);
    if (!firstDone) stop = true;
    if (!helped && firstDone)
      secondDone =
          measurer.Measure(middle, faces, &progress, kProgressSteps / 2, kProgressSteps, stop, secondHalf);
  }
  // Leaving before the first assignment keeps the caller's figures whole after a cancel.
  if (!firstDone || !secondDone) return false;
  progress.SetProgressPos(kProgressSteps);
  figures.m_fill = firstHalf.fill + secondHalf.fill;
  figures.m_cut = firstHalf.cut + secondHalf.cut;
  figures.m_fillArea = firstHalf.fillArea + secondHalf.fillArea;
  figures.m_cutArea = firstHalf.cutArea + secondHalf.cutArea;
  figures.m_regionArea = firstHalf.regionArea + secondHalf.regionArea;
  figures.m_topArea3d = firstHalf.topArea3d + secondHalf.topArea3d;
  return true;
}

PlanarBox VolumeExtent(const FaceIndex& top, const VolumeBase& base, const BoundaryRegion* region) {
  PlanarBox box = top.Extent();
  if (base.m_surface != nullptr) box = Intersection(box, base.m_surface->Extent());
  if (region != nullptr) box = Intersection(box, region->Extent());
  return box;
}

double DifferenceSampler::At(double x, double y) {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  if (m_region != nullptr && !m_region->Contains(x, y)) return kNone;
  const std::uint32_t t = m_top.Locate(x, y, m_topHint);
  if (t == kNoFace) return kNone;
  // The hint changes only when a face was found, so after a point off the surface the next search
  // still starts from the last face that held one.
  m_topHint = t;
  const double z = m_top.HeightAt(t, x, y);
  if (m_base.m_surface == nullptr) return z - m_base.m_level;
  const std::uint32_t b = m_base.m_surface->Locate(x, y, m_baseHint);
  if (b == kNoFace) return kNone;
  m_baseHint = b;
  return z - m_base.m_surface->HeightAt(b, x, y);
}

}  // namespace varnelo
