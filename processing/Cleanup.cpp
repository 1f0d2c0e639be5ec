#include "processing/Cleanup.h"

#include <vector>

namespace varnelo {

namespace {

// The walk over the history that lists every current face once, at its first visit. A
// node whose children have all been taken is marked visited (its face was replaced); a
// second parent that reaches it later finds nothing more to do. Each current face carries
// its own "listed" mark, so no search of the list is needed.
void CollectLeaves(LocationHierarchy& history, std::vector<Face25D*>& current) {
  std::vector<std::int32_t> stack;
  auto arrive = [&](std::int32_t index) {
    LocationNode& node = history.NodeAt(index);
    if (!node.IsLeaf()) {
      node.SetVisited();  // nothing below can reach it again: the history has no cycles
      stack.push_back(index);
      // The walk goes down the last child at once and comes back to the others much later:
      // their children are asked for now, from the records that the way down reads anyway.
      for (std::uint32_t i = 0; i + 1 < node.ChildCount(); ++i) {
        const LocationNode& child = history.NodeAt(node.m_firstChild + static_cast<std::int32_t>(i));
        if (!child.IsLeaf()) __builtin_prefetch(&history.NodeAt(child.m_firstChild));
      }
    } else if (!node.Visited() && !node.Collected()) {
      node.SetCollected();
      current.push_back(&history.LeafFace(index));
    }
  };
  arrive(0);
  while (!stack.empty()) {
    LocationNode& node = history.NodeAt(stack.back());
    if (node.IsLeaf()) {
      stack.pop_back();
      continue;
    }
    node.RemoveLastChild();
    arrive(node.m_firstChild + static_cast<std::int32_t>(node.ChildCount()));
  }
}

bool TouchesEnclosingVertex(const Face25D& f) {
  return f.m_v[0]->m_index <= 2 || f.m_v[1]->m_index <= 2 || f.m_v[2]->m_index <= 2;
}

// Removes the faces that touch an enclosing vertex, keeping the order of the rest, and then
// the enclosing vertices themselves.
void RemoveEnclosingFaces(Mesh25D& mesh) {
  std::size_t kept = 0;
  for (Face25D* f : mesh.m_faces) {
    if (!TouchesEnclosingVertex(*f)) {
      mesh.m_faces[kept++] = f;
      continue;
    }
    for (Edge25D* e : f->m_e) {
      if (e->m_leftFace == f) {
        e->m_leftFace = nullptr;
      } else if (e->m_rightFace == f) {
        e->m_rightFace = nullptr;
      }
    }
  }
  mesh.m_faces.resize(kept);
  for (std::size_t i = 0; i < mesh.m_faces.size(); ++i)
    mesh.m_faces[i]->m_index = static_cast<std::int32_t>(i);

  mesh.m_vertices.erase(mesh.m_vertices.begin(), mesh.m_vertices.begin() + 3);
  for (std::size_t i = 0; i < mesh.m_vertices.size(); ++i) {
    mesh.m_vertices[i]->m_index = static_cast<std::int32_t>(i);
  }
}

}  // namespace

void CleanupTin(Mesh25D& mesh, LocationHierarchy& history, ProgressReporter& progress) {
  progress.SetStatusText("Performing Cleanup...");
  mesh.m_faces.clear();  // the history holds every face of the build
  progress.SetProgressPos(0);

  progress.SetStatusText("Adding Leaves...");
  CollectLeaves(history, mesh.m_faces);

  progress.SetStatusText("Removing Surroundign Vertexes...");
  RemoveEnclosingFaces(mesh);

  progress.SetStatusText("Arranging Face Indexes...");
  for (std::size_t i = 0; i < mesh.m_faces.size(); ++i)
    mesh.m_faces[i]->m_index = static_cast<std::int32_t>(i);
  progress.SetProgressPos(100);
}

}  // namespace varnelo
