#pragma once

#include <string>

#include "import/CompleteDxfBlocks.h"
#include "import/CompleteDxfPairs.h"
#include "import/ImportedData.h"
#include "support/FileProgress.h"

namespace varnelo {

// The messages of a read that did not get to the end for reasons other than the drawing's
// content; every other failure names the line at fault.
inline constexpr const char* kCompleteDxfCantOpen = DxfPairReader::kCantOpenFile;
inline constexpr const char* kCompleteDxfCancelled = DxfPairReader::kCancelled;

// Reads the model space of an ASCII DXF drawing (R12 to R2018, with or without subclass
// markers) as group code / value pairs:
//   POINT → a point; LWPOLYLINE, POLYLINE (2D at its elevation, 3D with each vertex's Z),
//   LINE and 3DFACE → polylines on their layers; INSERT → its block's entities placed by
//   insertion point, scale, rotation (and a MINSERT's columns and rows), nested blocks too.
//   Paper space, polyface and polygon meshes and every other kind are passed over; bulges
//   are ignored. Entities with an extrusion other than (0, 0, 1) are placed by their OCS
//   where they have one (LWPOLYLINE, 2D POLYLINE, INSERT).
// Points and polylines come in file order, a block's entities at the place of the INSERT.
// report.kinds counts the entities read by kind (an entity placed by INSERTs once per
// placement, an INSERT once per block it places); report.warnings says what was passed
// over that the user may miss.
//
// On success out is replaced by what was read. On failure (the file cannot be opened or
// read, a number or group code cannot be read, the blocks place more than the limits allow,
// the job was cancelled) out stays as it was and the message says why.
// progress receives the bytes read of the file's size.
ImportOutcome ReadCompleteDxf(const std::string& path, ImportedData& out, FileProgress::Part progress = {},
                              const PlacementLimits& limits = {});

}  // namespace varnelo
