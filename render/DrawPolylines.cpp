#include "render/DrawPolylines.h"

#include "render/LineRaster.h"

namespace varnelo {

bool DrawPolylines(const PolylineList& polylines, const View& view, std::uint32_t colour, RgbaImage& image) {
  if (image.m_width != view.m_width || image.m_height != view.m_height) return false;
  for (const auto& polyline : polylines) {
    const auto& vertices = polyline->m_vertices;
    if (vertices.empty()) continue;
    PixelPoint previous = view.WorldToPixel(vertices.front().x, vertices.front().y);
    if (vertices.size() == 1) DrawLine(image, previous, previous, colour, 0, image.m_height);
    for (std::size_t i = 1; i < vertices.size(); ++i) {
      const PixelPoint next = view.WorldToPixel(vertices[i].x, vertices[i].y);
      DrawLine(image, previous, next, colour, 0, image.m_height);
      previous = next;
    }
  }
  return true;
}

}  // namespace varnelo
