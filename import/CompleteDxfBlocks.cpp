#include "import/CompleteDxfBlocks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string_view>
#include <utility>

namespace varnelo {

namespace {

// Blocks that hold the entities of model space and of the paper space layouts.
bool IsLayoutBlock(std::string_view name) {
  const auto startsWith = [name](std::string_view prefix) {
    return name.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), name.begin(),
                      [](char p, char c) { return p == std::toupper(static_cast<unsigned char>(c)); });
  };
  return startsWith("*MODEL_SPACE") || startsWith("*PAPER_SPACE");
}

// Quarter turns are exact, so that a block turned by 90 degrees keeps exact coordinates.
void CosSin(double degrees, double& c, double& s) {
  if (std::fabs(degrees) < 1e9 && std::fmod(degrees, 90.0) == 0) {
    static constexpr double kCos[] = {1, 0, -1, 0};
    static constexpr double kSin[] = {0, 1, 0, -1};
    const auto quarter = static_cast<std::size_t>((static_cast<long long>(degrees / 90.0) % 4 + 4) % 4);
    c = kCos[quarter];
    s = kSin[quarter];
    return;
  }
  const double radians = degrees * (std::numbers::pi / 180.0);
  c = std::cos(radians);
  s = std::sin(radians);
}

std::int64_t Cells(const InsertData& insert) {
  return std::int64_t{std::max(insert.columns, 1)} * std::max(insert.rows, 1);
}

// One INSERT being placed: its block, the cell of a MINSERT and the next entity of the block.
struct Frame {
  const BlockDefinition* block;
  const InsertData* insert;
  Affine3 outer;      // where the INSERT's own coordinates go
  std::string layer;  // the layer that entities on "0" take
  std::int64_t cells;
  std::int64_t cell = 0;
  Affine3 place;  // block coordinates to the world, for the current cell
  std::size_t next = 0;
};

}  // namespace

bool ReadBlocks(DxfPairReader& r, BlockTable& blocks) {
  DrawnEntity entity;
  PassedOver unplaced;  // meshes of a block tell nothing until the block is placed
  while (NextInSection(r)) {
    if (r.Value() != "BLOCK") {
      if (!SkipEntity(r)) return false;
      continue;
    }
    std::string name;
    Vector3 base{0, 0, 0};
    while (r.Next() && r.Code() != 0) {
      bool ok = true;
      switch (r.Code()) {
        case 2:
          name.assign(r.Value());
          break;
        case 10:
          ok = r.Number(base.x);
          break;
        case 20:
          ok = r.Number(base.y);
          break;
        case 30:
          ok = r.Number(base.z);
          break;
        default:
          break;
      }
      if (!ok) return false;
    }
    BlockDefinition* block = nullptr;
    if (!IsLayoutBlock(name)) {
      auto [it, added] = blocks.try_emplace(std::move(name));
      if (added) {
        block = &it->second;
        block->base = base;
      }
    }
    // The entities up to ENDBLK; a block left open ends with its section.
    while (r.HasPair() && !r.Is(0, "ENDBLK") && !r.Is(0, "ENDSEC") && !r.Is(0, "EOF")) {
      if (r.Code() != 0) {
        r.Next();
        continue;
      }
      const EntityRead read = ReadEntity(r, entity, unplaced);
      if (read == EntityRead::kFailed) return false;
      if (read == EntityRead::kRead && block != nullptr) block->entities.push_back(std::move(entity));
    }
    if (r.HasPair() && r.Is(0, "ENDBLK") && !SkipEntity(r)) return false;
  }
  return !r.Failed();
}

Affine3 InsertPlacement(const InsertData& insert, const Vector3& base, int column, int row,
                        const Affine3& outer) {
  double c = 1;
  double s = 0;
  CosSin(insert.rotation, c, s);
  const Vector3& k = insert.scale;
  Affine3 local;
  local.m[0][0] = c * k.x, local.m[0][1] = -s * k.y, local.m[0][2] = 0;
  local.m[1][0] = s * k.x, local.m[1][1] = c * k.y, local.m[1][2] = 0;
  local.m[2][0] = 0, local.m[2][1] = 0, local.m[2][2] = k.z;
  // The cells of a MINSERT lie along the turned axes, spaced without the scale.
  const double dx = column * insert.columnSpacing;
  const double dy = row * insert.rowSpacing;
  const Vector3 cell{insert.point.x + (c * dx - s * dy), insert.point.y + (s * dx + c * dy), insert.point.z};
  const Vector3 turnedBase = local.Apply(base);
  local.offset = {cell.x - turnedBase.x, cell.y - turnedBase.y, cell.z - turnedBase.z};
  return Compose(outer, Compose(ObjectToWorld(insert.extrusion), local));
}

bool PlaceInsert(const DrawnEntity& insert, const BlockTable& blocks, const PlacementLimits& limits,
                 std::uint64_t& used, DrawingOutput& output, std::string& message) {
  const auto spend = [&](std::uint64_t amount) {
    if (amount > limits.placedVertices - std::min(used, limits.placedVertices)) {
      message = "The drawing's blocks place more than " + std::to_string(limits.placedVertices) +
                " vertices: too many to load";
      return false;
    }
    used += amount;
    return true;
  };
  const auto find = [&](const InsertData& data) -> const BlockDefinition* {
    const auto it = blocks.find(data.block);
    if (it != blocks.end()) return &it->second;
    output.Warn("INSERT of block \"" + data.block + "\", which the drawing does not define: passed over");
    return nullptr;
  };
  const auto start = [&](std::vector<Frame>& stack, const BlockDefinition* block, const InsertData& data,
                         const Affine3& outer, const std::string& layer) {
    output.Count(EntityKind::kInsert);
    stack.push_back(Frame{block, &data, outer, layer, Cells(data), 0,
                          InsertPlacement(data, block->base, 0, 0, outer), 0});
    return spend(1);
  };

  const BlockDefinition* first = find(insert.insert);
  if (first == nullptr) return true;
  // Depth-first through the blocks in the order of their entities, without recursion.
  std::vector<Frame> stack;
  if (!start(stack, first, insert.insert, Affine3{}, insert.layer)) return false;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.block->entities.size()) {
      if (++frame.cell == frame.cells) {
        stack.pop_back();
        continue;
      }
      const int columns = std::max(frame.insert->columns, 1);
      frame.place = InsertPlacement(*frame.insert, frame.block->base, static_cast<int>(frame.cell % columns),
                                    static_cast<int>(frame.cell / columns), frame.outer);
      frame.next = 0;
      if (!spend(1)) return false;
      continue;
    }
    const DrawnEntity& entity = frame.block->entities[frame.next++];
    const std::string& layer = entity.layer == "0" ? frame.layer : entity.layer;
    if (entity.kind != EntityKind::kInsert) {
      if (!spend(entity.vertices.size())) return false;
      output.AddPlaced(entity, frame.place, layer);
      continue;
    }
    const BlockDefinition* block = find(entity.insert);
    if (block == nullptr) continue;
    const bool placing =
        std::any_of(stack.begin(), stack.end(), [block](const Frame& f) { return f.block == block; });
    if (placing) {
      output.Warn("Block \"" + entity.insert.block + "\" inserts itself: that INSERT is passed over");
      continue;
    }
    if (stack.size() >= static_cast<std::size_t>(limits.nesting)) {
      output.Warn("INSERTs nested deeper than " + std::to_string(limits.nesting) + " blocks are passed over");
      continue;
    }
    // The frame may move when the stack grows: take what the new frame needs first.
    const Affine3 outer = frame.place;
    const std::string inherited = layer;
    if (!start(stack, block, entity.insert, outer, inherited)) return false;
  }
  return true;
}

}  // namespace varnelo
