#pragma once

#include <optional>

#include "geometry/InputData.h"
#include "geometry/Mesh25D.h"
#include "geometry/Vector3.h"

namespace varnelo {

// Everything one program run works on: the loaded data, the results and every
// parameter of the two processing dialogs with its default. Nothing is persisted.
struct Workspace {
  PointList m_points;
  PolylineList m_polylines;
  PointList m_gridPoints;
  Mesh25D m_mesh;

  bool m_weldPoints = true;
  double m_weldTolerance = 0.001;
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
