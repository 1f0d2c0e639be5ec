/*
 * Traces polylines over an image by converting their vertices to pixels and drawing a line between
 * each pair of neighbours. Both public forms check the image size before drawing and share one
 * routine for a single polyline; they differ only in where the colour comes from. Polylines are
 * drawn in list order.
 */
#include "render/DrawPolylines.h"

#include "render/LineRaster.h"

namespace varnelo {

namespace {

void DrawPolyline(const Polyline25D& polyline, const View& view, std::uint32_t colour, RgbaImage& image) {
  const auto& vertices = polyline.m_vertices;
  if (vertices.empty()) return;
  PixelPoint previous = view.WorldToPixel(vertices.front().x, vertices.front().y);
  // The loop below has no side to draw for a single vertex, so a line from the point to itself
  // marks it.
  if (vertices.size() == 1) DrawLine(image, previous, previous, colour, 0, image.m_height);
  for (std::size_t i = 1; i < vertices.size(); ++i) {
    const PixelPoint next = view.WorldToPixel(vertices[i].x, vertices[i].y);
    DrawLine(image, previous, next, colour, 0, image.m_height);
    previous = next;
  }
  // A closed polyline's closing side; two vertices would only trace their one side back.
  if (polyline.m_closed && vertices.size() > 2) {
    // After the loop, previous holds the last vertex, so a closed triangle gets its third side
    // here.
    DrawLine(image, previous, view.WorldToPixel(vertices.front().x, vertices.front().y), colour, 0,
             image.m_height);
  }
}

}  // namespace

bool DrawPolylines(const PolylineList& polylines, const View& view, std::uint32_t colour, RgbaImage& image) {
  if (image.m_width != view.m_width || image.m_height != view.m_height) return false;
  for (const auto& polyline : polylines) DrawPolyline(*polyline, view, colour, image);
  return true;
}

bool DrawPolylines(const PolylineList& polylines, const View& view,
                   const std::function<std::uint32_t(const Polyline25D&)>& colourOf, RgbaImage& image) {
  if (image.m_width != view.m_width || image.m_height != view.m_height) return false;
  for (const auto& polyline : polylines) {
    // Asked once per polyline, even an empty one, and not at all when the sizes differ.
    const std::uint32_t colour = colourOf(*polyline);
    if (colour != 0) DrawPolyline(*polyline, view, colour, image);
  }
  return true;
}

}  // namespace varnelo
