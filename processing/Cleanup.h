#pragma once

#include "geometry/Mesh25D.h"
#include "processing/LocationHierarchy.h"
#include "support/ProgressReporter.h"

namespace varnelo {

// Ends a TIN build: lists the current faces (the leaves of the history) in the
// order of a depth-first walk that takes each node's children from the last added to the
// first, drops the replaced faces, removes the enclosing vertices 0, 1, 2 with every face
// that touches one of them and renumbers faces and vertices. The walk leaves the history as
// it was. The replaced faces' records stay in the mesh's pool until its Clear. False when
// the progress asked to cancel at its start: the face list is then empty.
bool CleanupTin(Mesh25D& mesh, LocationHierarchy& history, ProgressReporter& progress);

}  // namespace varnelo
