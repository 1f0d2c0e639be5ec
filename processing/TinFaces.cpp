#include "processing/TinFaces.h"

#include <unordered_map>

namespace varnelo {

TinFaces TinFacesOf(const Mesh25D& mesh) {
  TinFaces tin;
  tin.m_faces.reserve(mesh.m_faces.size());
  // A finished TIN numbers its vertices by their place in the list; a mesh put together
  // otherwise has its vertices looked up by record.
  bool numbered = true;
  for (const Face25D* f : mesh.m_faces) {
    for (const Vertex25D* v : f->m_v) {
      const auto at = static_cast<std::size_t>(v->m_index);
      numbered = numbered && v->m_index >= 0 && at < mesh.m_vertices.size() && mesh.m_vertices[at] == v;
    }
  }
  if (numbered) {
    tin.m_vertices.reserve(mesh.m_vertices.size());
    for (const Vertex25D* v : mesh.m_vertices) tin.m_vertices.push_back({v->x, v->y, v->z});
    for (const Face25D* f : mesh.m_faces) {
      tin.m_faces.push_back({static_cast<std::uint32_t>(f->m_v[0]->m_index),
                             static_cast<std::uint32_t>(f->m_v[1]->m_index),
                             static_cast<std::uint32_t>(f->m_v[2]->m_index)});
    }
    return tin;
  }
  std::unordered_map<const Vertex25D*, std::uint32_t> position;
  for (const Face25D* f : mesh.m_faces) {
    std::array<std::uint32_t, 3> corners{};
    for (std::size_t k = 0; k < 3; ++k) {
      const Vertex25D* v = f->m_v[k];
      const auto [it, added] = position.try_emplace(v, static_cast<std::uint32_t>(tin.m_vertices.size()));
      if (added) tin.m_vertices.push_back({v->x, v->y, v->z});
      corners[k] = it->second;
    }
    tin.m_faces.push_back(corners);
  }
  return tin;
}

}  // namespace varnelo
