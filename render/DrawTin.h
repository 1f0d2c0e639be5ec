#pragma once

#include <cstdint>

#include "geometry/Mesh25D.h"
#include "render/ColourRamp.h"
#include "render/RgbaImage.h"
#include "render/TinDrawing.h"
#include "render/View.h"

namespace varnelo {

struct TinDrawOptions {
  bool m_fillFaces = true;  // off: only the edges, when asked for
  bool m_hillShade = true;  // off: the plain elevation colour
  bool m_drawEdges = false;
  std::uint32_t m_edgeColour = PackRgba(40, 40, 40);
  // Off: the calling thread draws every row, even where a helper could take half.
  bool m_useHelperThread = true;
};

// Draws every face of the mesh over what the image holds: each pixel whose centre lies in a
// face takes the ramp's colour of the face's plane at that centre, times the face's shade.
// Faces that share a side share its pixels without gap or overlap. With edges, every face's
// sides follow as lines one pixel wide. The lower half of the image goes to a helper thread
// where one can be had. False, and nothing drawn, when the image is not the view's size.
bool DrawTin(const Mesh25D& mesh, const View& view, const ColourRamp& ramp, const TinDrawOptions& options,
             RgbaImage& image);

// The same picture from the mesh's drawing copy (render/TinDrawing.h), pixel for pixel, in
// a fraction of the time: the copy's faces lie together in memory, and those of a tile the
// image does not reach are passed over.
bool DrawTin(const TinDrawing& drawing, const View& view, const ColourRamp& ramp,
             const TinDrawOptions& options, RgbaImage& image);

}  // namespace varnelo
