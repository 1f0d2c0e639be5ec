#include "import/CompleteDxfEntities.h"

#include <string_view>

namespace varnelo {

namespace {

constexpr int kPolylineClosed = 1;
constexpr int kPolyline3d = 8;
constexpr int kPolygonMesh = 16;
constexpr int kPolyfaceMesh = 64;
constexpr int kVertexSplineFrame = 16;

// What each builder keeps beside the entity: the groups every kind shares.
struct Common {
  bool paperSpace = false;
  Vector3 extrusion = kWorldZ;
};

// Takes the groups every kind shares (layer, paper space, extrusion); false on a bad value.
// Other groups are left alone.
bool ReadCommon(DxfPairReader& r, DrawnEntity& e, Common& common) {
  switch (r.Code()) {
    case 8:
      e.layer.assign(r.Value());
      return true;
    case 67: {
      int space = 0;
      if (!r.Integer(space)) return false;
      common.paperSpace = space == 1;
      return true;
    }
    case 210:
      return r.Number(common.extrusion.x);
    case 220:
      return r.Number(common.extrusion.y);
    case 230:
      return r.Number(common.extrusion.z);
    default:
      return true;
  }
}

void Begin(DrawnEntity& e, EntityKind kind) {
  e.kind = kind;
  e.layer.assign("0");
  e.vertices.clear();
  e.closed = false;
}

// The entity's groups ended with the next "0" pair or the end of the file, unless the
// reader failed on the way.
EntityRead Finished(const DxfPairReader& r, const Common& common) {
  if (r.Failed()) return EntityRead::kFailed;
  return common.paperSpace ? EntityRead::kPassedOver : EntityRead::kRead;
}

// Coordinate groups 1k, 2k, 3k of corner k (0 to 3): the corner and the axis, or -1.
int CornerOf(int code) {
  const int axis = code / 10;
  const int corner = code % 10;
  return axis >= 1 && axis <= 3 && corner <= 3 ? corner : -1;
}

double& Axis(Vector3& v, int code) {
  switch (code / 10) {
    case 1:
      return v.x;
    case 2:
      return v.y;
    default:
      return v.z;
  }
}

EntityRead ReadPoint(DxfPairReader& r, DrawnEntity& e) {
  Begin(e, EntityKind::kPoint);
  Common common;
  Vector3 p{0, 0, 0};
  while (r.Next() && r.Code() != 0) {
    bool ok = true;
    switch (r.Code()) {
      case 10:
        ok = r.Number(p.x);
        break;
      case 20:
        ok = r.Number(p.y);
        break;
      case 30:
        ok = r.Number(p.z);
        break;
      default:
        // A POINT's extrusion only tilts its thickness: the point is in world coordinates.
        ok = ReadCommon(r, e, common);
    }
    if (!ok) return EntityRead::kFailed;
  }
  e.vertices.push_back(p);
  return Finished(r, common);
}

// LINE (two corners) and 3DFACE (four): world coordinates.
EntityRead ReadCorners(DxfPairReader& r, DrawnEntity& e, EntityKind kind) {
  Begin(e, kind);
  Common common;
  const int cornerCount = kind == EntityKind::kLine ? 2 : 4;
  Vector3 corners[4] = {};
  bool fourthGiven = false;
  while (r.Next() && r.Code() != 0) {
    const int corner = r.Code() < 40 ? CornerOf(r.Code()) : -1;
    if (corner >= 0 && corner < cornerCount) {
      if (!r.Number(Axis(corners[corner], r.Code()))) return EntityRead::kFailed;
      fourthGiven = fourthGiven || corner == 3;
    } else if (!ReadCommon(r, e, common)) {
      return EntityRead::kFailed;
    }
  }
  if (kind == EntityKind::kLine) {
    e.vertices.assign(corners, corners + 2);
    return Finished(r, common);
  }
  if (!fourthGiven) corners[3] = corners[2];
  // The distinct corners in order: a corner equal to the one before is left out, and the
  // last one when it equals the first (a triangle repeats its third corner as its fourth).
  const auto same = [](const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
  for (const Vector3& c : corners) {
    if (e.vertices.empty() || !same(e.vertices.back(), c)) e.vertices.push_back(c);
  }
  if (e.vertices.size() > 1 && same(e.vertices.back(), e.vertices.front())) e.vertices.pop_back();
  e.closed = true;
  return Finished(r, common);
}

void ToWorld(DrawnEntity& e, const Vector3& extrusion) {
  if (IsWorldZ(extrusion)) return;
  const Affine3 ocs = ObjectToWorld(extrusion);
  for (Vector3& v : e.vertices) v = ocs.Apply(v);
}

EntityRead ReadLwPolyline(DxfPairReader& r, DrawnEntity& e) {
  Begin(e, EntityKind::kLwPolyline);
  Common common;
  double elevation = 0;
  int flags = 0;
  while (r.Next() && r.Code() != 0) {
    bool ok = true;
    switch (r.Code()) {
      case 10:
        e.vertices.push_back({0, 0, 0});
        ok = r.Number(e.vertices.back().x);
        break;
      case 20:
        // A Y before any X belongs to no vertex.
        if (!e.vertices.empty()) ok = r.Number(e.vertices.back().y);
        break;
      case 38:
        ok = r.Number(elevation);
        break;
      case 70:
        ok = r.Integer(flags);
        break;
      default:
        ok = ReadCommon(r, e, common);
    }
    if (!ok) return EntityRead::kFailed;
  }
  for (Vector3& v : e.vertices) v.z = elevation;
  e.closed = (flags & kPolylineClosed) != 0;
  ToWorld(e, common.extrusion);
  return Finished(r, common);
}

// The groups of one VERTEX, up to the next "0" pair.
bool ReadVertex(DxfPairReader& r, Vector3& v, int& flags) {
  v = {0, 0, 0};
  flags = 0;
  while (r.Next() && r.Code() != 0) {
    bool ok = true;
    switch (r.Code()) {
      case 10:
        ok = r.Number(v.x);
        break;
      case 20:
        ok = r.Number(v.y);
        break;
      case 30:
        ok = r.Number(v.z);
        break;
      case 70:
        ok = r.Integer(flags);
        break;
      default:
        break;
    }
    if (!ok) return false;
  }
  return !r.Failed();
}

// The POLYLINE header, its VERTEX entities and its SEQEND. A POLYLINE that another entity
// follows before its SEQEND ends there.
EntityRead ReadPolyline(DxfPairReader& r, DrawnEntity& e, PassedOver& passedOver) {
  Begin(e, EntityKind::kPolyline);
  Common common;
  double elevation = 0;
  int flags = 0;
  while (r.Next() && r.Code() != 0) {
    bool ok = true;
    switch (r.Code()) {
      case 30:
        ok = r.Number(elevation);
        break;
      case 70:
        ok = r.Integer(flags);
        break;
      default:
        ok = ReadCommon(r, e, common);
    }
    if (!ok) return EntityRead::kFailed;
  }
  const bool mesh = (flags & (kPolygonMesh | kPolyfaceMesh)) != 0;
  const bool is3d = (flags & kPolyline3d) != 0;
  while (r.HasPair() && r.Is(0, "VERTEX")) {
    Vector3 v;
    int vertexFlags = 0;
    if (!ReadVertex(r, v, vertexFlags)) return EntityRead::kFailed;
    if (mesh || (vertexFlags & kVertexSplineFrame) != 0) continue;
    if (!is3d) v.z = elevation;  // a 2D polyline's vertices lie at its elevation
    e.vertices.push_back(v);
  }
  if (r.HasPair() && r.Is(0, "SEQEND") && !SkipEntity(r)) return EntityRead::kFailed;
  if (mesh) {
    if (r.Failed()) return EntityRead::kFailed;
    if (!common.paperSpace)
      ++((flags & kPolyfaceMesh) != 0 ? passedOver.polyfaceMeshes : passedOver.polygonMeshes);
    return EntityRead::kPassedOver;
  }
  e.closed = (flags & kPolylineClosed) != 0;
  // A 3D polyline is in world coordinates; a 2D one in its OCS.
  if (!is3d) ToWorld(e, common.extrusion);
  return Finished(r, common);
}

EntityRead ReadInsert(DxfPairReader& r, DrawnEntity& e) {
  Begin(e, EntityKind::kInsert);
  Common common;
  InsertData& insert = e.insert;
  insert = InsertData{};
  while (r.Next() && r.Code() != 0) {
    bool ok = true;
    switch (r.Code()) {
      case 2:
        insert.block.assign(r.Value());
        break;
      case 10:
        ok = r.Number(insert.point.x);
        break;
      case 20:
        ok = r.Number(insert.point.y);
        break;
      case 30:
        ok = r.Number(insert.point.z);
        break;
      case 41:
        ok = r.Number(insert.scale.x);
        break;
      case 42:
        ok = r.Number(insert.scale.y);
        break;
      case 43:
        ok = r.Number(insert.scale.z);
        break;
      case 50:
        ok = r.Number(insert.rotation);
        break;
      case 70:
        ok = r.Integer(insert.columns);
        break;
      case 71:
        ok = r.Integer(insert.rows);
        break;
      case 44:
        ok = r.Number(insert.columnSpacing);
        break;
      case 45:
        ok = r.Number(insert.rowSpacing);
        break;
      default:
        ok = ReadCommon(r, e, common);
    }
    if (!ok) return EntityRead::kFailed;
  }
  insert.extrusion = common.extrusion;
  return Finished(r, common);
}

}  // namespace

bool SkipEntity(DxfPairReader& reader) {
  while (reader.Next() && reader.Code() != 0) {
  }
  return !reader.Failed();
}

bool NextInSection(DxfPairReader& reader) {
  while (reader.HasPair() && reader.Code() != 0) reader.Next();
  if (!reader.HasPair() || reader.Value() == "EOF") return false;
  if (reader.Value() == "ENDSEC") {
    reader.Next();
    return false;
  }
  return true;
}

EntityRead ReadEntity(DxfPairReader& reader, DrawnEntity& entity, PassedOver& passedOver) {
  const std::string_view name = reader.Value();
  if (name == "POINT") return ReadPoint(reader, entity);
  if (name == "LWPOLYLINE") return ReadLwPolyline(reader, entity);
  if (name == "POLYLINE") return ReadPolyline(reader, entity, passedOver);
  if (name == "LINE") return ReadCorners(reader, entity, EntityKind::kLine);
  if (name == "3DFACE") return ReadCorners(reader, entity, EntityKind::kFace);
  if (name == "INSERT") return ReadInsert(reader, entity);
  return SkipEntity(reader) ? EntityRead::kPassedOver : EntityRead::kFailed;
}

}  // namespace varnelo
