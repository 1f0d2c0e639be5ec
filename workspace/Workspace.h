#pragma once

#include <optional>
#include <string>
#include <vector>

#include "geometry/InputData.h"
#include "geometry/Mesh25D.h"
#include "geometry/Vector3.h"
#include "processing/Breaklines.h"
#include "processing/Drape.h"
#include "processing/TinTrim.h"
#include "workspace/TrimSettings.h"

namespace varnelo {

// How the grid points were sampled, kept with them by the Create that made them: what is
// written from the points later (a raster's cells, its NODATA) follows them, not the Create
// parameters, which may have changed since (in a Create that was cancelled, say).
struct GridSampling {
  double resolution = 0.0;  // the spacing of the nodes; 0 while there are none
  std::optional<double> noData;
};

// Everything one program run works on: the loaded data, the results and every
// parameter of the two processing dialogs with its default. Nothing is persisted.
struct Workspace {
  PointList m_points;
  PolylineList m_polylines;
  PointList m_gridPoints;
  GridSampling m_gridSampling;  // of m_gridPoints
  Mesh25D m_mesh;
  // What the constraint step of the Create that made the mesh did; nothing when that Create
  // had no breakline layers.
  std::optional<ConstraintCounts> m_breaklineCounts;
  // What the trim of the Create that made the mesh removed; nothing when it trimmed nothing.
  std::optional<TrimCounts> m_trimCounts;
  // What the draping of that Create did; nothing when it had no draped or soft layers.
  std::optional<DrapeCounts> m_drapeCounts;

  bool m_weldPoints = true;
  double m_weldTolerance = 0.001;
  // Every polyline on these layers (bytes, case-sensitive) is a hard breakline of the TIN;
  // none builds the plain Delaunay TIN.
  std::vector<std::string> m_breaklineLayers;
  TrimSettings m_trim;
  // The polylines on these layers give no heights: draped on the TIN of everything else, or
  // soft (edges that leave its surface as it is). A layer named for both is draped.
  std::vector<std::string> m_drapeLayers;
  std::vector<std::string> m_softLayers;
  bool m_skipOriginalLayer = true;
  double m_generalizeTolerance = 0.05;
  bool m_createGrid = false;
  double m_gridResolution = 2.0;
  bool m_invertZ = false;
  bool m_substituteZeroZ = true;
  double m_zeroZSubstitute = 0.01;
  Vector3 m_gridLowerLeft{0.0, 0.0, 0.0};
  Vector3 m_gridUpperRight{0.0, 0.0, 0.0};
  std::optional<double> m_gridNoData;  // the height of grid nodes outside the TIN, when set
};

}  // namespace varnelo
