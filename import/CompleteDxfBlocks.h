#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "import/CompleteDxfEntities.h"
#include "import/CompleteDxfOcs.h"
#include "import/CompleteDxfOutput.h"
#include "import/CompleteDxfPairs.h"

namespace varnelo {

// A block definition: its base point and the entities the complete reader takes from it,
// in block coordinates.
struct BlockDefinition {
  Vector3 base{0, 0, 0};
  std::vector<DrawnEntity> entities;
};

using BlockTable = std::unordered_map<std::string, BlockDefinition>;

// Reads the BLOCKS section from the pair after its "2 BLOCKS" up to and with its ENDSEC (or
// the end of the file). Blocks of paper and model space are passed over; of two blocks of
// one name the first counts. False when the reader failed.
bool ReadBlocks(DxfPairReader& reader, BlockTable& blocks);

// Bounds on what INSERTs may place, against drawings made to exhaust memory.
struct PlacementLimits {
  int nesting = 64;                                       // INSERTs inside blocks, one in another
  std::uint64_t placedVertices = std::uint64_t{1} << 26;  // vertices and placements through INSERTs
};

// The map of block coordinates to the world for one cell (column, row) of an INSERT whose
// own coordinates go to the world by outer: the block's base point to the origin, scaled,
// turned, moved to the cell's place in the INSERT's OCS, and into the world.
Affine3 InsertPlacement(const InsertData& insert, const Vector3& base, int column, int row,
                        const Affine3& outer);

// Places the block of a model-space INSERT on layer layer, and in turn the blocks that its
// INSERTs name (an entity on layer "0" takes the layer of the INSERT that places it, which
// itself may have taken it from an INSERT further out). An INSERT of a block that is not
// defined, of a block that is being placed already (a block inserting itself), or deeper
// than limits.nesting is passed over with a warning. used counts the vertices and
// placements so far; false, with message set, when they would go beyond the limit.
bool PlaceInsert(const DrawnEntity& insert, const BlockTable& blocks, const PlacementLimits& limits,
                 std::uint64_t& used, DrawingOutput& output, std::string& message);

}  // namespace varnelo
