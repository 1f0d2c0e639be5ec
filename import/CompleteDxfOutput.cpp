/*
 * Gathers entities into the ImportedData it was given, with tallies and warnings for its report.
 * TakeModelSpace and AddPlaced each tally the entity through Count and append one point or
 * polyline. The tallies stay in this object until Finish writes them, so Finish comes last.
 */
#include "import/CompleteDxfOutput.h"

#include <memory>
#include <utility>

namespace varnelo {

namespace {

// Distinct warnings given; one more says that there were more.
constexpr std::size_t kMaxWarnings = 20;

}  // namespace

void DrawingOutput::Count(EntityKind kind) {
  std::uint64_t& count = m_counts[static_cast<std::size_t>(kind)];
  // A kind enters m_order only as its count leaves 0, so none is listed twice and m_kindsMet stays
  // within the array.
  if (count++ == 0) m_order[static_cast<std::size_t>(m_kindsMet++)] = kind;
}

void DrawingOutput::TakeModelSpace(DrawnEntity& entity) {
  Count(entity.kind);
  if (entity.kind == EntityKind::kPoint) {
    const Vector3& p = entity.vertices.front();
    m_data.points.push_back(std::make_unique<Point25D>(Point25D{p.x, p.y, p.z}));
    return;
  }
  auto polyline = std::make_unique<Polyline25D>();
  polyline->m_vertices = std::move(entity.vertices);
  polyline->m_layer = entity.layer;
  polyline->m_closed = entity.closed;
  m_data.polylines.push_back(std::move(polyline));
  entity.vertices.clear();  // a moved-from vector is empty in practice, but not by promise
}

// Leaves the entity intact, so it can be placed again; layer reaches polylines only.
void DrawingOutput::AddPlaced(const DrawnEntity& entity, const Affine3& place, const std::string& layer) {
  Count(entity.kind);
  if (entity.kind == EntityKind::kPoint) {
    const Vector3 p = place.Apply(entity.vertices.front());
    m_data.points.push_back(std::make_unique<Point25D>(Point25D{p.x, p.y, p.z}));
    return;
  }
  auto polyline = std::make_unique<Polyline25D>();
  polyline->m_vertices.reserve(entity.vertices.size());
  for (const Vector3& v : entity.vertices) polyline->m_vertices.push_back(place.Apply(v));
  polyline->m_layer = layer;
  polyline->m_closed = entity.closed;
  m_data.polylines.push_back(std::move(polyline));
}

void DrawingOutput::Warn(const std::string& text) {
  // Distinct texts 1 to 20 are reported as they are, the 21st becomes the closing notice, and
  // later ones stop at the size test.
  if (m_warned.size() > kMaxWarnings || !m_warned.insert(text).second) return;
  m_data.report.warnings.push_back(m_warned.size() <= kMaxWarnings ? text : "More warnings left out");
}

// Appends to the report, so a second call would list the kinds again.
void DrawingOutput::Finish() {
  for (int i = 0; i < m_kindsMet; ++i) {
    const auto kind = static_cast<std::size_t>(m_order[static_cast<std::size_t>(i)]);
    m_data.report.kinds.emplace_back(kEntityKindNames[kind], m_counts[kind]);
  }
}

}  // namespace varnelo
