#pragma once

#include <string>
#include <vector>

#include "workspace/Workspace.h"

namespace varnelo {

// The parameter controls of the Create TIN&Grid dialog as values: check boxes as flags,
// edits as their texts. The desktop dialog copies its controls to and from this; the
// command line fills it from its options.
struct CreateFields {
  bool weldPoints = true;
  std::string weldTolerance;
  // The breakline layers: names separated by commas; the spaces around a name are not part
  // of it, and an empty field names none.
  std::string breaklineLayers;
  // The draped and the soft breakline layers, read as breaklineLayers.
  std::string drapeLayers;
  std::string softLayers;
  bool createGrid = false;
  std::string gridResolution;
  bool invertZ = false;
  bool substituteZeroZ = true;
  std::string zeroZSubstitute;
  std::string lowerLeftX;
  std::string lowerLeftY;
  std::string upperRightX;
  std::string upperRightY;
  // "NODATA outside the TIN" and its value.
  bool noDataOutside = false;
  std::string noDataValue;
};

// Layer names as a field shows them, joined by ", ", and as it is read: names between
// commas, without the spaces around them, empty ones left out.
std::string ShowLayerNames(const std::vector<std::string>& layers);
std::vector<std::string> ReadLayerNames(const std::string& text);

// The workspace as the controls show it: numbers as "%lg", corners as "%.2lf" or, when
// they stand for all points, "All Points" in all four; each kind of breakline layers joined
// by ", ".
CreateFields ShowCreateParameters(const Workspace& ws);

// Copies the fields into the workspace, step by step (the breakline layers first: no name is
// refused); the first value that is refused
// stops it with its message in `message` (earlier values are stored, later ones keep
// theirs). Refused corners are zeroed and their fields set to "All Points"; a ticked NODATA
// that is no finite number is refused with kNoDataMessage. Returns true
// when every value was accepted.
// A grid that is asked for and too large (see GridSizeFits) ends it as well, with
// kGridTooLargeMessage after every value has been stored.
bool ReadCreateParameters(Workspace& ws, CreateFields& fields, std::string& message);

// False, with kGridTooLargeMessage in `message`, when a grid is asked for whose extent at the
// stored resolution has too many nodes. Corners that stand for all points take the extents
// of the loaded points and polyline vertices, which the welded mesh's extents never exceed;
// with nothing loaded they pass.
bool CheckGridSize(const Workspace& ws, std::string& message);

}  // namespace varnelo
