/*
 * Walks a DXF file section by section and takes only BLOCKS and ENTITIES. Block definitions go
 * into a table; entities of model space go to a DrawingOutput, an INSERT by way of PlaceInsert,
 * which looks its block up in that table. BLOCKS must therefore come first in the file: an INSERT
 * read before its block is passed over with a warning.
 */
#include "import/CompleteDxf.h"

#include <utility>

#include "import/CompleteDxfBlocks.h"
#include "import/CompleteDxfEntities.h"
#include "import/CompleteDxfOutput.h"
#include "import/CompleteDxfPairs.h"

namespace varnelo {

namespace {

// Moves past the groups of a section that holds nothing to read, with its ENDSEC.
bool SkipSection(DxfPairReader& r) {
  while (NextInSection(r)) r.Next();
  return !r.Failed();
}

// The ENTITIES section from the pair after its "2 ENTITIES" up to and with its ENDSEC.
bool ReadEntities(DxfPairReader& r, const BlockTable& blocks, const PlacementLimits& limits,
                  DrawingOutput& output, PassedOver& passedOver, std::string& message) {
  DrawnEntity entity;
  // Runs on across the section's INSERTs, so the vertex limit bounds their sum and not each one
  // alone.
  std::uint64_t placed = 0;
  while (NextInSection(r)) {
    switch (ReadEntity(r, entity, passedOver)) {
      case EntityRead::kFailed:
        return false;
      case EntityRead::kPassedOver:
        break;
      case EntityRead::kRead:
        if (entity.kind != EntityKind::kInsert) {
          output.TakeModelSpace(entity);
        } else if (!PlaceInsert(entity, blocks, limits, placed, output, message)) {
          return false;
        }
        break;
    }
  }
  return !r.Failed();
}

void WarnPassedOver(const PassedOver& passedOver, DrawingOutput& output) {
  if (passedOver.polyfaceMeshes > 0) {
    output.Warn(std::to_string(passedOver.polyfaceMeshes) + " polyface mesh(es) passed over");
  }
  if (passedOver.polygonMeshes > 0) {
    output.Warn(std::to_string(passedOver.polygonMeshes) + " polygon mesh(es) passed over");
  }
}

}  // namespace

ImportOutcome ReadCompleteDxf(const std::string& path, ImportedData& out, FileProgress::Part progress,
                              const PlacementLimits& limits) {
  DxfPairReader reader(path);
  if (!reader.IsOpen()) return {false, kCompleteDxfCantOpen};
  reader.SetProgress(progress);

  ImportedData data;
  DrawingOutput output(data);
  BlockTable blocks;
  PassedOver passedOver;
  std::string message;
  bool ok = true;
  reader.Next();
  while (ok && reader.HasPair()) {
    if (reader.Is(0, "EOF")) break;
    if (!reader.Is(0, "SECTION")) {
      reader.Next();
      continue;
    }
    if (!reader.Next()) break;
    // The loop looks at this same pair again, since a group 0 here may already open the next
    // section.
    if (reader.Code() != 2) continue;  // a section without a name: its groups are passed over
    if (reader.Value() == "BLOCKS") {
      reader.Next();
      ok = ReadBlocks(reader, blocks);
    } else if (reader.Value() == "ENTITIES") {
      reader.Next();
      ok = ReadEntities(reader, blocks, limits, output, passedOver, message);
    } else {
      ok = SkipSection(reader);
    }
  }
  // Tested before ok, because a reader failure can end the loop with ok still true, and message is
  // filled only by PlaceInsert.
  if (reader.Failed()) return {false, reader.Message()};
  if (!ok) return {false, message};

  WarnPassedOver(passedOver, output);
  output.Finish();
  // Reading can stop at the EOF pair, short of the last byte, so the full size is reported here.
  if (progress && reader.FileSize() != 0) progress.Advance(reader.FileSize(), reader.FileSize());
  out = std::move(data);
  return {true, {}};
}

}  // namespace varnelo
