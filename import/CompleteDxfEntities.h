#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/Vector3.h"
#include "import/CompleteDxfOcs.h"
#include "import/CompleteDxfPairs.h"

namespace varnelo {

// The entity kinds the complete reader takes, in the order of kEntityKindNames.
enum class EntityKind : std::uint8_t { kPoint, kLwPolyline, kPolyline, kLine, kFace, kInsert };
inline constexpr int kEntityKinds = 6;
inline constexpr const char* kEntityKindNames[kEntityKinds] = {"POINT", "LWPOLYLINE", "POLYLINE",
                                                               "LINE",  "3DFACE",     "INSERT"};

// Where and how an INSERT places its block: at point, scaled, then turned by rotation
// (degrees) about the Z axis of its own coordinate system (the OCS of extrusion). A MINSERT
// repeats that in columns and rows, spaced along the turned X and Y axes.
struct InsertData {
  std::string block;
  Vector3 point{0, 0, 0};
  Vector3 scale{1, 1, 1};
  double rotation = 0;
  int columns = 1;
  int rows = 1;
  double columnSpacing = 0;
  double rowSpacing = 0;
  Vector3 extrusion = kWorldZ;
};

// One entity as the builders take it out of its groups. A point has one vertex; a polyline,
// a LINE and a 3DFACE have theirs. Coordinates are those of the world, or of the block the
// entity belongs to: the entity's own OCS is already applied.
struct DrawnEntity {
  EntityKind kind = EntityKind::kPoint;
  std::string layer;
  std::vector<Vector3> vertices;
  bool closed = false;
  InsertData insert;  // kInsert only
};

// Entities that the reader met and passes over on purpose, for the load report.
struct PassedOver {
  std::uint64_t polyfaceMeshes = 0;
  std::uint64_t polygonMeshes = 0;
};

enum class EntityRead {
  kRead,        // entity holds a point, a polyline or an INSERT
  kPassedOver,  // nothing to take: another kind, paper space, a mesh
  kFailed,      // the reader failed (its message says why)
};

// Reads the entity whose "0 NAME" pair is the reader's current pair, and the VERTEX and
// SEQEND entities that belong to a POLYLINE. Leaves the reader at the first pair after them:
// the next entity's "0" pair, or no pair at the end of the file.
//   POINT: (10, 20, 30). LINE: an open polyline of its two ends. 3DFACE: a closed polyline of
//   its distinct corners in order (a missing fourth corner repeats the third). LWPOLYLINE:
//   its vertices at its elevation (38) in its OCS; closed by flag 1. POLYLINE: flag 8, a 3D
//   polyline, takes each VERTEX's own Z; otherwise each vertex lies at the POLYLINE's
//   elevation (its 30) in its OCS; spline frame points (VERTEX flag 16) are left out;
//   polyface and polygon meshes (flags 64, 16) are passed over. Entities in paper space
//   (67 = 1) are passed over.
EntityRead ReadEntity(DxfPairReader& reader, DrawnEntity& entity, PassedOver& passedOver);

// Passes over the groups of the current entity: leaves the reader at the next "0" pair.
bool SkipEntity(DxfPairReader& reader);

// Moves to the next "0" pair of a section. True there, with an entity (or a BLOCK) to read;
// false at the section's end, its ENDSEC passed, and at the end of the data ("EOF", the
// last pair or a failure).
bool NextInSection(DxfPairReader& reader);

}  // namespace varnelo
