#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/Mesh25D.h"
#include "geometry/Vector3.h"

namespace varnelo {

// A copy of a TIN laid out for drawing it again and again. A built mesh keeps its faces and
// vertices in the order the build and its cleanup left them, scattered over memory, so a
// redraw that walks them waits on memory for most faces. Here the faces lie in order along
// a space-filling curve through their centroids and the vertices in the order those faces
// first use them: neighbouring faces lie together, and the faces of one stretch of the curve
// make a tile whose box lets a drawing skip them all where the image does not show them.
// The copy keeps nothing that points into the mesh; it shows the mesh as it was when made
// (the mesh's revision then).
struct TinDrawing {
  // Faces per tile: a tile's box is tested once for all of them.
  static constexpr std::size_t kTileFaces = 256;

  struct Tile {
    // The box of the tile's vertices, relative to the origin.
    double m_minX;
    double m_minY;
    double m_maxX;
    double m_maxY;
    std::uint32_t m_end;  // the tile's faces run from the previous tile's end to here
  };

  // A whole metre near the middle of the mesh: the vertices' X and Y are held relative to it.
  // Survey coordinates and the view's centre both lie on a grid that takes this subtraction
  // exactly, so the drawing places every corner where the mesh itself would.
  double m_originX = 0.0;
  double m_originY = 0.0;
  std::vector<Vector3> m_vertices;
  std::vector<std::array<std::uint32_t, 3>> m_faces;  // corners in the mesh's own order
  std::vector<std::uint16_t> m_shades;                // the hill shade level of each face
  std::vector<Tile> m_tiles;
  // The mesh's Revision when the copy was made: another one shows that the copy is out of date.
  std::uint64_t m_meshRevision = 0;

  bool IsEmpty() const { return m_faces.empty(); }
  // The bytes its arrays take.
  std::size_t MemoryBytes() const;
};

// The drawing copy of the mesh's faces (vertices that no face uses are left out).
TinDrawing MakeTinDrawing(const Mesh25D& mesh);

}  // namespace varnelo
