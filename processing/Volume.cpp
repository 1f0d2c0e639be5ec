#include "processing/Volume.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "processing/TinOverlay.h"

namespace varnelo {

namespace {

constexpr int kProgressSteps = 100;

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
    if (!(area > 0.0)) return;
    sums.regionArea += area;
    sums.topArea3d += area * stretch;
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
      sums.cut -= Integral(piece, values);
      sums.cutArea += area;
    } else if (above && below) {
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
      const double fp = sign * values[i];
      const double fq = sign * values[j];
      if (fp >= 0.0) {
        part.push_back(piece[i]);
        partValues.push_back(values[i]);
      }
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

PlanarBox Intersection(const PlanarBox& a, const PlanarBox& b) {
  return {std::max(a.minX, b.minX), std::max(a.minY, b.minY), std::min(a.maxX, b.maxX),
          std::min(a.maxY, b.maxY)};
}

}  // namespace

bool MeasureVolumes(const FaceIndex& top, const VolumeBase& base, BoundaryRegion* region,
                    ProgressReporter& progress, VolumeFigures& figures) {
  progress.SetStatusText("Measuring Volumes...");
  progress.SetProgressRange(0, kProgressSteps);
  progress.SetProgressPos(0);
  std::optional<TinOverlay> overlay;
  if (base.m_surface != nullptr) overlay.emplace(*base.m_surface);

  VolumeSums total;
  PieceIntegrator integrator;
  ConvexPolygon triangle(3);
  std::vector<ConvexPolygon> cells;
  std::vector<double> values;
  const std::size_t faces = top.FaceCount();
  std::size_t nextReport = 0;
  int step = 0;
  bool cancelled = false;
  for (std::size_t i = 0; i < faces; ++i) {
    if (i == nextReport) {
      progress.SetProgressPos(step);
      progress.PumpMessages();
      if (progress.CancelRequested()) {
        cancelled = true;
        break;
      }
      ++step;
      nextReport = faces * static_cast<std::size_t>(step) / kProgressSteps;
    }
    const auto f = static_cast<std::uint32_t>(i);
    const FacePlane plane = top.Plane(f);
    const double stretch = std::sqrt(1.0 + plane.gx * plane.gx + plane.gy * plane.gy);
    for (int k = 0; k < 3; ++k) {
      const Vector3& v = top.Corner(f, k);
      triangle[static_cast<std::size_t>(k)] = {v.x, v.y, kNoSide};
    }
    cells.clear();
    if (region != nullptr) {
      region->CutInside(triangle, cells);
    } else {
      cells.push_back(triangle);
    }
    VolumeSums face;
    for (const ConvexPolygon& cell : cells) {
      if (!overlay) {
        values.resize(cell.size());
        for (std::size_t k = 0; k < cell.size(); ++k)
          values[k] = plane.At(cell[k].x, cell[k].y) - base.m_level;
        integrator.Add(cell, values, stretch, face);
        continue;
      }
      overlay->ForEachPiece(cell, [&](const ConvexPolygon& piece, std::uint32_t b) {
        const FacePlane under = base.m_surface->Plane(b);
        values.resize(piece.size());
        for (std::size_t k = 0; k < piece.size(); ++k) {
          values[k] = plane.At(piece[k].x, piece[k].y) - under.At(piece[k].x, piece[k].y);
        }
        integrator.Add(piece, values, stretch, face);
      });
    }
    total.fill += face.fill;
    total.cut += face.cut;
    total.fillArea += face.fillArea;
    total.cutArea += face.cutArea;
    total.regionArea += face.regionArea;
    total.topArea3d += face.topArea3d;
  }
  if (!cancelled) progress.SetProgressPos(kProgressSteps);
  figures.m_fill = total.fill;
  figures.m_cut = total.cut;
  figures.m_fillArea = total.fillArea;
  figures.m_cutArea = total.cutArea;
  figures.m_regionArea = total.regionArea;
  figures.m_topArea3d = total.topArea3d;
  return !cancelled;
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
  m_topHint = t;
  const double z = m_top.HeightAt(t, x, y);
  if (m_base.m_surface == nullptr) return z - m_base.m_level;
  const std::uint32_t b = m_base.m_surface->Locate(x, y, m_baseHint);
  if (b == kNoFace) return kNone;
  m_baseHint = b;
  return z - m_base.m_surface->HeightAt(b, x, y);
}

}  // namespace varnelo
