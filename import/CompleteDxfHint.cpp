/*
 * Counts, in one pass over a drawing's pairs, the model-space entities that call for the complete
 * reader. FindEntitiesForCompleteReader follows the sections and sorts the entities of ENTITIES by
 * name through KindOf; Count then consumes the groups of one entity and raises at most one
 * counter. Both move the same reader, and Count leaves it at the next "0" pair, so the loop must
 * not advance after that call or it would lose an entity.
 */
#include "import/CompleteDxfHint.h"

#include <charconv>
#include <string_view>

#include "import/CompleteDxfPairs.h"

namespace varnelo {

namespace {

constexpr int kPolyline3d = 8;
constexpr int kMeshes = 16 | 64;

enum class Kind { kOther, kPoint, kLwPolyline, kPolyline, kLine, kFace, kInsert };

Kind KindOf(std::string_view name) {
  if (name == "POINT") return Kind::kPoint;
  if (name == "LWPOLYLINE") return Kind::kLwPolyline;
  if (name == "POLYLINE") return Kind::kPolyline;
  if (name == "LINE") return Kind::kLine;
  if (name == "3DFACE") return Kind::kFace;
  if (name == "INSERT") return Kind::kInsert;
  return Kind::kOther;
}

// A flag value as far as it reads: a hint has no errors to report.
int FlagsOf(std::string_view value) {
  int flags = 0;
  // Text that is no number, or one too large, leaves flags at 0; "8x" still gives 8.
  std::from_chars(value.data(), value.data() + value.size(), flags);
  return flags;
}

// The groups of one entity that tell what it is; the reader is left at the next "0" pair.
void Count(DxfPairReader& r, Kind kind, CompleteReaderHint& hint) {
  bool markers = false;
  bool paperSpace = false;
  int flags = 0;
  // Nothing is counted until the groups end, since a later one can still change the outcome. An
  // entity cut off by the end of the data still counts.
  while (r.Next() && r.Code() != 0) {
    switch (r.Code()) {
      case 100:
        markers = true;
        break;
      case 67:
        paperSpace = r.Value() == "1";
        break;
      case 70:
        flags = FlagsOf(r.Value());
        break;
      default:
        break;
    }
  }
  if (paperSpace) return;
  switch (kind) {
    case Kind::kPolyline:
      // Tested before the 3D flag: 72 (64 + 8) is left out as a mesh, while 9 (8 + 1) goes on to
      // count as a 3D polyline.
      if ((flags & kMeshes) != 0) return;
      if ((flags & kPolyline3d) != 0) {
        ++hint.polylines3d;
      } else if (!markers) {
        ++hint.withoutMarkers;
      }
      return;
    case Kind::kPoint:
    case Kind::kLwPolyline:
      if (!markers) ++hint.withoutMarkers;
      return;
    case Kind::kLine:
      ++hint.lines;
      return;
    case Kind::kFace:
      ++hint.faces;
      return;
    case Kind::kInsert:
      ++hint.inserts;
      return;
    case Kind::kOther:
      return;
  }
}

}  // namespace

std::vector<std::pair<std::string, std::uint64_t>> CompleteReaderHint::Kinds() const {
  std::vector<std::pair<std::string, std::uint64_t>> kinds;
  const std::pair<const char*, std::uint64_t> all[] = {
      {"3D POLYLINE", polylines3d},
      {"3DFACE", faces},
      {"LINE", lines},
      {"INSERT", inserts},
      {"R12 entity without subclass markers", withoutMarkers}};
  for (const auto& [name, count] : all) {
    if (count > 0) kinds.emplace_back(name, count);
  }
  return kinds;
}

CompleteReaderHint FindEntitiesForCompleteReader(const std::string& path, FileProgress::Part progress) {
  CompleteReaderHint hint;
  DxfPairReader r(path);
  if (!r.IsOpen()) return hint;
  r.SetProgress(progress);
  bool inEntities = false;
  r.Next();
  while (r.HasPair()) {
    if (r.Code() != 0) {
      r.Next();
      continue;
    }
    const std::string_view name = r.Value();
    if (name == "EOF") break;
    if (name == "SECTION") {
      // The name pair stays current here; the next turn of the loop steps over it.
      inEntities = r.Next() && r.Is(2, "ENTITIES");
      continue;
    }
    if (name == "ENDSEC") {
      // Nothing of model space comes after its section.
      if (inEntities) break;
      r.Next();
      continue;
    }
    const Kind kind = inEntities ? KindOf(name) : Kind::kOther;
    // VERTEX and SEQEND land here too, so a POLYLINE counts once, by its own groups.
    if (kind == Kind::kOther) {
      r.Next();
      continue;
    }
    Count(r, kind, hint);
  }
  return hint;
}

}  // namespace varnelo
