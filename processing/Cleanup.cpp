#include "processing/Cleanup.h"
#include "support/StatusTexts.h"

#include <cstdint>
#include <vector>

namespace varnelo {

namespace {

// A bit per history node, set when the walk first arrives at it. Kept apart from the
// nodes, the marks take an eighth of a byte per node and the walk writes to no node record.
class ArrivalMarks {
 public:
  explicit ArrivalMarks(std::size_t nodes) : m_words((nodes + 63) / 64, 0) {}

  // True at the first arrival.
  bool Arrive(std::int32_t index) {
    std::uint64_t& word = m_words[At(index) >> 6];
    const std::uint64_t bit = std::uint64_t{1} << (index & 63);
    if ((word & bit) != 0) return false;
    word |= bit;
    return true;
  }

 private:
  std::vector<std::uint64_t> m_words;
};

// The walk over the history that lists every current face once, at its first visit:
// depth-first from the root, a node's children from the last added to the first. A node
// that a second parent reaches later has been dealt with already, whether a replaced face
// whose children were all taken or a current face that was listed.
void CollectLeaves(const LocationHierarchy& history, std::vector<Face25D*>& current) {
  if (history.FaceCount() == 0) return;
  ArrivalMarks marks(history.FaceCount());
  struct Pending {
    std::int32_t firstChild;
    std::uint32_t left;  // children still to take, from the last one down
  };
  std::vector<Pending> stack;
  auto arrive = [&](std::int32_t index) {
    if (!marks.Arrive(index)) return;
    const LocationNode& node = history.NodeAt(index);
    const std::uint32_t count = node.ChildCount();
    if (count == 0) {
      current.push_back(node.m_face);
      return;
    }
    stack.push_back({node.m_firstChild, count});
    // The walk goes down the last child at once and comes back to the others much later:
    // their children are asked for now, from the records that the way down reads anyway.
    for (std::uint32_t i = 0; i + 1 < count; ++i) {
      const LocationNode& child = history.NodeAt(node.m_firstChild + static_cast<std::int32_t>(i));
      if (!child.IsLeaf()) __builtin_prefetch(&history.NodeAt(child.m_firstChild));
    }
  };
  arrive(0);
  while (!stack.empty()) {
    Pending& top = stack.back();
    if (top.left == 0) {
      stack.pop_back();
      continue;
    }
    --top.left;
    arrive(top.firstChild + static_cast<std::int32_t>(top.left));
  }
}

// Removes the faces that touch an enclosing vertex, keeping the order of the rest, and then
// the enclosing vertices themselves, the first three of the list.
void RemoveEnclosingFaces(Mesh25D& mesh, const LocationHierarchy& history) {
  std::size_t kept = 0;
  for (Face25D* f : mesh.m_faces) {
    if (!history.TouchesEnclosing(*f)) {
      mesh.m_faces[kept++] = f;
      continue;
    }
    f->DetachFromEdges();
  }
  mesh.m_faces.resize(kept);  // numbered in the cleanup's last step

  mesh.m_vertices.erase(mesh.m_vertices.begin(), mesh.m_vertices.begin() + 3);
  for (std::size_t i = 0; i < mesh.m_vertices.size(); ++i) {
    mesh.m_vertices[i]->m_index = static_cast<std::int32_t>(i);
  }
}

}  // namespace

bool CleanupTin(Mesh25D& mesh, LocationHierarchy& history, ProgressReporter& progress) {
  progress.SetStatusText(kPerformingCleanupStatus);
  mesh.m_faces.clear();  // the history holds every face of the build
  mesh.MarkChanged();    // the lists are edited here, not through the mesh
  progress.SetProgressPos(0);
  if (progress.CancelRequested()) return false;
  // A triangulation of n vertices (the enclosing ones among them) has fewer than 2n faces.
  mesh.m_faces.reserve(2 * mesh.m_vertices.size());

  progress.SetStatusText(kAddingLeavesStatus);
  CollectLeaves(history, mesh.m_faces);

  progress.SetStatusText(kRemovingEnclosingStatus);
  RemoveEnclosingFaces(mesh, history);

  progress.SetStatusText(kArrangingFaceIndexesStatus);
  for (std::size_t i = 0; i < mesh.m_faces.size(); ++i)
    mesh.m_faces[i]->m_index = static_cast<std::int32_t>(i);
  mesh.MarkChanged();
  progress.SetProgressPos(100);
  return true;
}

}  // namespace varnelo
