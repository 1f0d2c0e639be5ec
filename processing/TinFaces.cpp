#include "processing/TinFaces.h"

#include <unordered_map>

namespace varnelo {

namespace {

// The faces with their corners looked up by record: for a mesh whose vertices are not
// numbered by their place in its list.
TinFaces TinFacesByRecord(const Mesh25D& mesh) {
  TinFaces tin;
  tin.m_faces.reserve(mesh.m_faces.size());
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

}  // namespace

TinFaces TinFacesOf(const Mesh25D& mesh) {
  // A finished TIN numbers its vertices by their place in the list.
  TinFaces tin;
  tin.m_vertices.reserve(mesh.m_vertices.size());
  for (const Vertex25D* v : mesh.m_vertices) tin.m_vertices.push_back({v->x, v->y, v->z});
  const std::vector<Face25D*>& faces = mesh.m_faces;
  tin.m_faces.resize(faces.size());
  // The face records lie scattered over the pool: those a few faces ahead are asked for
  // while this one is read.
  constexpr std::size_t kAhead = 16;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    if (i + kAhead < faces.size()) __builtin_prefetch(faces[i + kAhead]);
    const Face25D& f = *faces[i];
    for (std::size_t k = 0; k < 3; ++k) {
      const Vertex25D* v = f.m_v[k];
      if (!IsAtIndex(mesh.m_vertices, v)) return TinFacesByRecord(mesh);
      tin.m_faces[i][k] = static_cast<std::uint32_t>(v->m_index);
    }
  }
  return tin;
}

}  // namespace varnelo
