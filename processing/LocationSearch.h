#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/Mesh25D.h"
#include "geometry/Predicates.h"

namespace varnelo {

// Where a search put a point: the current face that holds it, and whether the point lies
// strictly inside that face (otherwise on its boundary).
struct Location {
  Face25D* face = nullptr;
  bool inside = false;
};

class LocationHierarchy;

// One point's search through the history, taken a step at a time. Steps taken at any
// moment of the build stay valid later: a node's children never change once it has them,
// and a leaf only ever gains children. A search that stopped at a leaf which has been
// replaced since goes on from there, and so ends where a search from the root at the time
// of its last step ends. The build runs the searches of the next points in between, so
// that their waits for memory overlap.
class LocationSearch {
 public:
  // Starts at the root.
  void Start(const LocationHierarchy& history, double x, double y);
  // Starts a search that ends where Start's would. The levels of the last search's path
  // are tried again from what this search kept of them, without reading their nodes, as
  // long as the new point goes the same way; only the levels below its first turn of its
  // own read the history. Pays for a point near the one searched last.
  void StartNear(const LocationHierarchy& history, double x, double y);
  // One step: true when the search can go on, false once it rests at a leaf or failed.
  bool Step(const LocationHierarchy& history);
  // Steps until the search has asked for the records of the next level (the next step would
  // wait for them) or has ended: true when it can go on.
  bool StepLevel(const LocationHierarchy& history);
  // Runs the search to its end and gives the result of Locate.
  std::optional<Location> Finish(const LocationHierarchy& history);
  // Once the search rests at a leaf: asks for the memory that inserting the point will
  // read, a little more with each call (the face and its node, its sides and corners, the
  // faces beyond the sides and their corners), so that each call waits for nothing. Only
  // on the thread that builds the history: a leaf replaced since is left alone.
  void PrefetchLeaf(const LocationHierarchy& history);

 private:
  enum class State { AtNode, Descending, Failed };
  // A node whose children are being tried; it keeps what the tries need of its record.
  struct Level {
    std::int32_t firstChild;
    std::uint32_t shape;
    std::uint32_t next;  // the next child to try
    PlanarPoint split;
    PlanarPoint corners[3];
  };

  // Classifies the point against child i of level; unless it is Outside, the search rests
  // at that child from then on.
  bool TryChild(const Level& level, std::uint32_t i);

  double m_x = 0;
  double m_y = 0;
  State m_state = State::Failed;
  // AtNode: the node that accepted the point, its corners and the class it gave.
  std::int32_t m_node = 0;
  PlanarPoint m_corners[3]{};
  PointClass m_where = PointClass::Outside;
  int m_prefetched = 0;  // PrefetchLeaf calls since the search came to rest at m_node
  std::vector<Level> m_stack;
};

}  // namespace varnelo
