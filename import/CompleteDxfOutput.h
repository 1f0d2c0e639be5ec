#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "import/CompleteDxfEntities.h"
#include "import/CompleteDxfOcs.h"
#include "import/ImportedData.h"

namespace varnelo {

// What the complete reader has taken so far: the points and polylines in file order, the
// count of each entity kind, and the warnings (each text once).
class DrawingOutput {
 public:
  explicit DrawingOutput(ImportedData& data) : m_data(data) {}

  // A point or polyline entity of model space, as it is: its vertices are moved out.
  void TakeModelSpace(DrawnEntity& entity);
  // A point or polyline entity of a block, placed by place, on layer.
  void AddPlaced(const DrawnEntity& entity, const Affine3& place, const std::string& layer);
  // One more entity of the kind read (an INSERT counts when it places its block).
  void Count(EntityKind kind);
  void Warn(const std::string& text);

  // Writes the counts to the report, in the order the kinds were first met.
  void Finish();

 private:
  ImportedData& m_data;
  std::array<std::uint64_t, kEntityKinds> m_counts{};
  std::array<EntityKind, kEntityKinds> m_order{};
  int m_kindsMet = 0;
  std::set<std::string> m_warned;
};

}  // namespace varnelo
