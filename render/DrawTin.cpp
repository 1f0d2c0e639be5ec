#include "render/DrawTin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry/Vector3.h"
#include "render/HillShade.h"
#include "render/LineRaster.h"
#include "render/TinDrawing.h"
#include "support/HelperThread.h"

namespace varnelo {
namespace {

// Corners are snapped to 1/256 pixel and the sides tested in integers: a shared side gives
// exactly opposite values in its two faces, so the fill rule below splits every pixel
// centre on it between them without fail.
constexpr int kSubpixelBits = 8;
constexpr std::int64_t kSubpixels = std::int64_t{1} << kSubpixelBits;
// Within this many pixels of the image's corner every product of the side tests fits in 64
// bits; a face reaching farther (a close zoom on a large face) is tested in 128 bits.
constexpr std::int64_t kNarrowLimit = std::int64_t{1} << (21 + kSubpixelBits);
// Corners are held this far out at most; a farther corner would be beyond any zoom that
// survey coordinates in doubles can give.
constexpr double kFarthestPixel = 17592186044416.0;  // 2^44

__extension__ using Int128 = __int128;

using Corners = std::array<Vector3, 3>;

struct FixedCorner {
  std::int64_t x;
  std::int64_t y;
};

std::int64_t FloorToInt64(double value) {
  const auto truncated = static_cast<std::int64_t>(value);
  return truncated - (static_cast<double>(truncated) > value ? 1 : 0);
}

std::int64_t ToFixed(double pixel) {
  if (!(pixel > -kFarthestPixel)) pixel = -kFarthestPixel;
  if (!(pixel < kFarthestPixel)) pixel = kFarthestPixel;
  return FloorToInt64(pixel * static_cast<double>(kSubpixels) + 0.5);
}

// First and last pixel index whose centre (index * 256 + 128 in subpixels) lies in
// [low, high].
std::int64_t FirstCentreFrom(std::int64_t low) {
  return -((kSubpixels / 2 - low) >> kSubpixelBits);
}
std::int64_t LastCentreTo(std::int64_t high) {
  return (high - kSubpixels / 2) >> kSubpixelBits;
}

bool IsNarrow(const FixedCorner& c) {
  return c.x > -kNarrowLimit && c.x < kNarrowLimit && c.y > -kNarrowLimit && c.y < kNarrowLimit;
}

// The view's conversion with its constants worked out once.
struct PixelMapping {
  double m_centreX;
  double m_centreY;
  double m_scale;
  double m_halfWidth;
  double m_halfHeight;

  explicit PixelMapping(const View& view)
      : m_centreX(view.m_centreX),
        m_centreY(view.m_centreY),
        m_scale(1.0 / view.m_metresPerPixel),
        m_halfWidth(0.5 * view.m_width),
        m_halfHeight(0.5 * view.m_height) {}

  double X(const Vector3& v) const { return m_halfWidth + (v.x - m_centreX) * m_scale; }
  double Y(const Vector3& v) const { return m_halfHeight - (v.y - m_centreY) * m_scale; }
};

// A corner in pixels, as found and as snapped, with its height.
struct PixelCorner {
  double x;
  double y;
  double z;
  FixedCorner fixed;

  PixelCorner() = default;
  PixelCorner(const PixelMapping& mapping, const Vector3& v)
      : x(mapping.X(v)), y(mapping.Y(v)), z(v.z), fixed{ToFixed(x), ToFixed(y)} {}
};

// Pixels [x0, x1] x [y0, y1] of the image that a face may cover, already cut to the band.
struct PixelBox {
  int x0;
  int x1;
  int y0;
  int y1;
};

// Table position of the ramp at pixel (x, y)'s centre: m_base + m_perX * x + m_perY * y.
struct RampPlane {
  double m_base;
  double m_perX;
  double m_perY;
};

// One side's test, E(s) = (q - p) x (s - p), positive inside; m_bias makes a zero count
// only on the top and left sides.
template <typename Wide>
struct SideTest {
  Wide m_atStart;
  Wide m_stepX;
  Wide m_stepY;

  SideTest(const FixedCorner& p, const FixedCorner& q, const FixedCorner& start) {
    const Wide dx = q.x - p.x;
    const Wide dy = q.y - p.y;
    const bool topOrLeft = dy < 0 || (dy == 0 && dx > 0);
    m_atStart = dx * Wide(start.y - p.y) - dy * Wide(start.x - p.x) - (topOrLeft ? 0 : 1);
    m_stepX = -dy * kSubpixels;
    m_stepY = dx * kSubpixels;
  }
};

template <typename Wide>
void FillFace(const FixedCorner& a, const FixedCorner& b, const FixedCorner& c, const PixelBox& box,
              const RampPlane& plane, const ColourRamp& ramp, std::uint32_t shade, RgbaImage& image) {
  const FixedCorner start{box.x0 * kSubpixels + kSubpixels / 2, box.y0 * kSubpixels + kSubpixels / 2};
  SideTest<Wide> ab(a, b, start);
  SideTest<Wide> bc(b, c, start);
  SideTest<Wide> ca(c, a, start);
  for (int y = box.y0; y <= box.y1; ++y) {
    Wide e0 = ab.m_atStart;
    Wide e1 = bc.m_atStart;
    Wide e2 = ca.m_atStart;
    std::uint32_t* row = image.Row(y);
    const double rowBase = plane.m_base + plane.m_perY * y;
    bool entered = false;
    for (int x = box.x0; x <= box.x1; ++x) {
      if ((e0 | e1 | e2) >= 0) {
        const std::uint32_t colour = ramp.Entry(ColourRamp::IndexOfPosition(rowBase + plane.m_perX * x));
        row[x] = shade == 256 ? colour : ApplyShade(colour, shade);
        entered = true;
      } else if (entered) {
        break;  // a face is convex: its pixels in a row are one run
      }
      e0 += ab.m_stepX;
      e1 += bc.m_stepX;
      e2 += ca.m_stepX;
    }
    ab.m_atStart += ab.m_stepY;
    bc.m_atStart += bc.m_stepY;
    ca.m_atStart += ca.m_stepY;
  }
}

// What drawing a face needs besides its corners: the rows [m_rowBegin, m_rowEnd) of the
// image are this band's.
struct BandPainter {
  const PixelMapping& m_mapping;
  const ColourRamp& m_ramp;
  const TinDrawOptions& m_options;
  RgbaImage& m_image;
  int m_rowBegin;
  int m_rowEnd;

  // shadeOf() gives the face's shade level; asked only where the face has pixels to fill.
  template <typename ShadeOf>
  void DrawFace(const PixelCorner& pa, const PixelCorner& pb, const PixelCorner& pc, ShadeOf shadeOf) const {
    const FixedCorner& a = pa.fixed;
    const FixedCorner& b = pb.fixed;
    const FixedCorner& c = pc.fixed;
    const std::int64_t rowFirst =
        std::max<std::int64_t>(FirstCentreFrom(std::min({a.y, b.y, c.y})), m_rowBegin);
    const std::int64_t rowLast =
        std::min<std::int64_t>(LastCentreTo(std::max({a.y, b.y, c.y})), m_rowEnd - 1);
    if (rowFirst > rowLast) return;
    const std::int64_t columnFirst = std::max<std::int64_t>(FirstCentreFrom(std::min({a.x, b.x, c.x})), 0);
    const std::int64_t columnLast =
        std::min<std::int64_t>(LastCentreTo(std::max({a.x, b.x, c.x})), m_image.m_width - 1);
    if (columnFirst > columnLast) return;
    const PixelBox box{static_cast<int>(columnFirst), static_cast<int>(columnLast),
                       static_cast<int>(rowFirst), static_cast<int>(rowLast)};

    const bool narrow = IsNarrow(a) && IsNarrow(b) && IsNarrow(c);
    // Narrow corners differ by less than 2^30, so the products fit in 64 bits.
    const Int128 turn = narrow
                            ? Int128((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x))
                            : Int128(b.x - a.x) * Int128(c.y - a.y) - Int128(b.y - a.y) * Int128(c.x - a.x);
    if (turn == 0) return;  // no area at this scale: its neighbours cover its pixels

    // The plane's height across the pixels, from the unsnapped corners relative to the
    // first one, in table positions of the ramp.
    const double ux = pb.x - pa.x;
    const double uy = pb.y - pa.y;
    const double vx = pc.x - pa.x;
    const double vy = pc.y - pa.y;
    const double zu = pb.z - pa.z;
    const double zv = pc.z - pa.z;
    const double area = ux * vy - uy * vx;
    RampPlane plane{(pa.z - m_ramp.MinZ()) * m_ramp.Scale(), 0.0, 0.0};
    if (area != 0.0) {
      plane.m_perX = (zu * vy - zv * uy) / area * m_ramp.Scale();
      plane.m_perY = (zv * ux - zu * vx) / area * m_ramp.Scale();
    }
    plane.m_base += plane.m_perX * (0.5 - pa.x) + plane.m_perY * (0.5 - pa.y);

    const std::uint32_t shade = m_options.m_hillShade ? shadeOf() : 256;
    // The side tests want the corners turning one way; in pixels (y down) the mesh's
    // counter-clockwise faces turn the other.
    const FixedCorner& second = turn > 0 ? b : c;
    const FixedCorner& third = turn > 0 ? c : b;
    if (narrow) {
      FillFace<std::int64_t>(a, second, third, box, plane, m_ramp, shade, m_image);
    } else {
      FillFace<Int128>(a, second, third, box, plane, m_ramp, shade, m_image);
    }
  }

  void DrawSides(const PixelCorner& pa, const PixelCorner& pb, const PixelCorner& pc) const {
    const PixelPoint a{pa.x, pa.y};
    const PixelPoint b{pb.x, pb.y};
    const PixelPoint c{pc.x, pc.y};
    if (std::max({a.y, b.y, c.y}) < m_rowBegin || std::min({a.y, b.y, c.y}) >= m_rowEnd) return;
    if (std::max({a.x, b.x, c.x}) < 0.0 || std::min({a.x, b.x, c.x}) >= m_image.m_width) return;
    DrawLine(m_image, a, b, m_options.m_edgeColour, m_rowBegin, m_rowEnd);
    DrawLine(m_image, b, c, m_options.m_edgeColour, m_rowBegin, m_rowEnd);
    DrawLine(m_image, c, a, m_options.m_edgeColour, m_rowBegin, m_rowEnd);
  }

  // Pass 0 fills the faces, pass 1 draws their sides.
  int FirstPass() const { return m_options.m_fillFaces ? 0 : 1; }
  int EndPass() const { return m_options.m_drawEdges ? 2 : 1; }

  // Whether the box (in the mapping's coordinates) reaches the band; a pixel of slack on
  // every side, the faces inside are tested exactly.
  bool ReachesBand(double minX, double minY, double maxX, double maxY) const {
    return m_mapping.Y(Vector3{0.0, minY, 0.0}) >= m_rowBegin - 1.0 &&
           m_mapping.Y(Vector3{0.0, maxY, 0.0}) <= m_rowEnd + 1.0 &&
           m_mapping.X(Vector3{maxX, 0.0, 0.0}) >= -1.0 &&
           m_mapping.X(Vector3{minX, 0.0, 0.0}) <= m_image.m_width + 1.0;
  }
};

struct TinBand {
  const Mesh25D& m_mesh;
  BandPainter m_painter;

  // A face costs little beside fetching its record and corners, which lie scattered over
  // the pools. The faces go in batches: while one is drawn, the records of the batch after
  // next and the corners of the next are already on their way.
  static constexpr std::size_t kBatch = 32;

  void Draw() const {
    std::array<Corners, kBatch> batch;
    const std::vector<Face25D*>& faces = m_mesh.m_faces;
    const std::size_t total = faces.size();
    for (int pass = m_painter.FirstPass(); pass < m_painter.EndPass(); ++pass) {
      for (std::size_t k = 0; k < std::min(2 * kBatch, total); ++k) __builtin_prefetch(faces[k]);
      for (std::size_t first = 0; first < total; first += kBatch) {
        const std::size_t count = std::min(kBatch, total - first);
        for (std::size_t k = 0; k < count; ++k) {
          const Face25D& face = *faces[first + k];
          for (std::size_t corner = 0; corner < 3; ++corner) {
            const Vertex25D& v = *face.m_v[corner];
            batch[k][corner] = Vector3{v.x, v.y, v.z};
          }
        }
        for (std::size_t k = first + 2 * kBatch; k < std::min(first + 3 * kBatch, total); ++k) {
          __builtin_prefetch(faces[k]);
        }
        for (std::size_t k = first + kBatch; k < std::min(first + 2 * kBatch, total); ++k) {
          for (const Vertex25D* corner : faces[k]->m_v) __builtin_prefetch(corner);
        }
        for (std::size_t k = 0; k < count; ++k) {
          const Corners& corners = batch[k];
          const PixelMapping& mapping = m_painter.m_mapping;
          const PixelCorner a(mapping, corners[0]);
          const PixelCorner b(mapping, corners[1]);
          const PixelCorner c(mapping, corners[2]);
          if (pass == 0) {
            m_painter.DrawFace(a, b, c, [&corners] {
              return ShadeLevel(ShadeOfLambert(LambertFactor(corners[0], corners[1], corners[2])));
            });
          } else {
            m_painter.DrawSides(a, b, c);
          }
        }
      }
    }
  }
};

// The drawing copy's faces lie together in memory and along the curve: no batching is
// needed, and whole tiles off the band are passed over.
struct DrawingBand {
  const TinDrawing& m_drawing;
  BandPainter m_painter;

  // A vertex is a corner of about six faces, mostly of one tile or the next: the corners
  // found in pixels are kept by vertex number, so that most vertices are worked out once.
  // The copy numbers its vertices as the faces first use them, so the numbers of a stretch
  // of tiles fill the slots in turn.
  static constexpr std::uint32_t kKeptCorners = 1024;
  struct KeptCorner {
    std::uint32_t m_vertex = std::numeric_limits<std::uint32_t>::max();
    PixelCorner m_corner;
  };

  void Draw() const {
    const std::vector<Vector3>& vertices = m_drawing.m_vertices;
    std::vector<KeptCorner> kept(kKeptCorners);
    const auto cornerOf = [&](std::uint32_t vertex) {
      KeptCorner& slot = kept[vertex % kKeptCorners];
      if (slot.m_vertex != vertex) {
        slot.m_vertex = vertex;
        slot.m_corner = PixelCorner(m_painter.m_mapping, vertices[vertex]);
      }
      return slot.m_corner;  // a copy: the next corner may take the same slot
    };
    for (int pass = m_painter.FirstPass(); pass < m_painter.EndPass(); ++pass) {
      std::uint32_t first = 0;
      for (const TinDrawing::Tile& tile : m_drawing.m_tiles) {
        const std::uint32_t end = tile.m_end;
        if (m_painter.ReachesBand(tile.m_minX, tile.m_minY, tile.m_maxX, tile.m_maxY)) {
          for (std::uint32_t f = first; f < end; ++f) {
            const std::array<std::uint32_t, 3>& face = m_drawing.m_faces[f];
            const PixelCorner a = cornerOf(face[0]);
            const PixelCorner b = cornerOf(face[1]);
            const PixelCorner c = cornerOf(face[2]);
            if (pass == 0) {
              m_painter.DrawFace(a, b, c, [&] {
                const std::uint32_t given = m_drawing.m_shades[f];
                return given != 0 ? given
                                  : ShadeLevel(ShadeOfLambert(LambertFactor(
                                        vertices[face[0]], vertices[face[1]], vertices[face[2]])));
              });
            } else {
              m_painter.DrawSides(a, b, c);
            }
          }
        }
        first = end;
      }
    }
  }
};

// Draws the image in two bands of rows, the lower one on a helper thread where one can be
// had. Each band writes only its own rows; both read the whole TIN.
template <typename Band, typename Source>
void DrawInBands(const Source& source, const PixelMapping& mapping, const ColourRamp& ramp,
                 const TinDrawOptions& options, RgbaImage& image) {
  const int split = image.m_height / 2;
  const Band lower{source, BandPainter{mapping, ramp, options, image, split, image.m_height}};
  HelperThread helper;
  const bool helped = options.m_useHelperThread && split > 0 && helper.Start([&lower] { lower.Draw(); });
  const Band upper{source, BandPainter{mapping, ramp, options, image, 0, helped ? split : image.m_height}};
  upper.Draw();
  helper.Join();
}

bool DrawsInto(const View& view, const RgbaImage& image) {
  return image.m_width == view.m_width && image.m_height == view.m_height && view.m_metresPerPixel > 0.0;
}

}  // namespace

bool DrawTin(const Mesh25D& mesh, const View& view, const ColourRamp& ramp, const TinDrawOptions& options,
             RgbaImage& image) {
  if (!DrawsInto(view, image)) return false;
  DrawInBands<TinBand>(mesh, PixelMapping(view), ramp, options, image);
  return true;
}

bool DrawTin(const TinDrawing& drawing, const View& view, const ColourRamp& ramp,
             const TinDrawOptions& options, RgbaImage& image) {
  if (!DrawsInto(view, image)) return false;
  // The corners are relative to the drawing's origin, so the view's centre is taken so too.
  View relative = view;
  relative.m_centreX = view.m_centreX - drawing.m_originX;
  relative.m_centreY = view.m_centreY - drawing.m_originY;
  DrawInBands<DrawingBand>(drawing, PixelMapping(relative), ramp, options, image);
  return true;
}

}  // namespace varnelo
