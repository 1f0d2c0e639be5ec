/*
 * Turns the features of a GIS vector file into points and polylines. ReadGisFile walks the layers
 * twice: first to sum their feature counts for the progress total, then to read. Each feature with
 * a geometry gets a collector of its own, which descends through nested geometries and appends to
 * the shared ImportedData. Kind counts therefore run across the whole file, while the note that
 * heights were lacking is kept per feature.
 */
#include "import/GisReader.h"

#include <ogrsf_frmts.h>

#include <cstdint>
#include <memory>
#include <string>

#include "gridfile/GdalSession.h"

namespace varnelo {

namespace {

// Only these drivers may open a GIS input: a file named .kml that is something else is not
// handed to whichever driver claims it.
const char* const kGisDrivers[] = {"GPKG", "ESRI Shapefile", "GeoJSON", "GeoJSONSeq", "GML",
                                   "KML",  "LIBKML",         nullptr};

// One instance serves one feature, because m_withoutZ is never reset. It holds references to the
// output and the layer name, so both must outlive it.
class GeometryCollector {
 public:
  GeometryCollector(ImportedData& out, const std::string& layer) : m_out(out), m_layer(layer) {}

  void Add(const OGRGeometry& geometry) {
    // Flattening drops the Z and M variants of a type, so 2D and 3D points meet in the same case.
    const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
    if (!geometry.Is3D() && !geometry.IsEmpty()) m_withoutZ = true;
    switch (type) {
      case wkbPoint:
        // Counted before AddPoint tests for emptiness, so an empty point raises the count but adds
        // no point.
        Count("Point");
        AddPoint(*geometry.toPoint());
        return;
      case wkbLineString:
        Count("LineString");
        AddLine(*geometry.toLineString(), false);
        return;
      case wkbPolygon:
      case wkbTriangle:
        Count(type == wkbPolygon ? "Polygon" : "Triangle");
        AddRings(*geometry.toCurvePolygon());
        return;
      case wkbMultiPoint:
      case wkbMultiLineString:
      case wkbMultiPolygon:
      case wkbGeometryCollection:
      case wkbMultiCurve:
      case wkbMultiSurface:
        // The container itself is not counted: a MultiPoint of three points adds 3 to "Point".
        // Members may be collections again, hence the recursion.
        for (const OGRGeometry* member : *geometry.toGeometryCollection()) {
          if (member != nullptr) Add(*member);
        }
        return;
      case wkbPolyhedralSurface:
      case wkbTIN:
        for (const OGRPolygon* member : *geometry.toPolyhedralSurface()) {
          if (member != nullptr) Add(*member);
        }
        return;
      default:
        break;
    }
    // Curves and curved polygons: their straight-segment approximation.
    if (geometry.hasCurveGeometry()) {
      const std::unique_ptr<OGRGeometry> linear(geometry.getLinearGeometry());
      // The result goes back through the switch above. Requiring that no curve is left keeps this
      // from recursing on the same kind of geometry without end.
      if (linear != nullptr && !linear->hasCurveGeometry()) Add(*linear);
    }
  }

  bool WithoutZ() const { return m_withoutZ; }

 private:
  void Count(const char* kind) {
    for (auto& entry : m_out.report.kinds) {
      // entry.first is a std::string, so this compares the text and not the pointers.
      if (entry.first == kind) {
        ++entry.second;
        return;
      }
    }
    m_out.report.kinds.emplace_back(kind, 1);
  }

  void AddPoint(const OGRPoint& point) {
    if (point.IsEmpty()) return;
    m_out.points.push_back(std::make_unique<Point25D>(Point25D{point.getX(), point.getY(), point.getZ()}));
  }

  void AddRings(const OGRCurvePolygon& polygon) {
    for (const OGRCurve* ring : polygon) {
      if (ring == nullptr) continue;
      if (wkbFlatten(ring->getGeometryType()) == wkbLineString ||
          wkbFlatten(ring->getGeometryType()) == wkbLinearRing) {
        AddLine(*ring->toSimpleCurve(), true);
      } else {
        // CurveToLine returns a new object that the caller owns, as getLinearGeometry does above.
        const std::unique_ptr<OGRLineString> linear(ring->CurveToLine());
        if (linear != nullptr) AddLine(*linear, true);
      }
    }
  }

  void AddLine(const OGRSimpleCurve& line, bool ring) {
    const int count = line.getNumPoints();
    if (count == 0) return;
    auto polyline = std::make_unique<Polyline25D>();
    polyline->m_layer = m_layer;
    polyline->m_vertices.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) polyline->AppendVertex({line.getX(i), line.getY(i), line.getZ(i)});
    // A ring repeats its first vertex at its end; the polyline holds it once and is closed.
    if (ring) {
      const std::vector<Vector3>& v = polyline->m_vertices;
      // The comparison is exact and includes z. A square stored as A B C D A becomes A B C D,
      // while a ring whose ends differ only in height keeps both vertices.
      if (v.size() > 1 && v.front().x == v.back().x && v.front().y == v.back().y &&
          v.front().z == v.back().z) {
        polyline->m_vertices.pop_back();
      }
      polyline->m_closed = true;
    }
    m_out.polylines.push_back(std::move(polyline));
  }

  ImportedData& m_out;
  const std::string& m_layer;
  bool m_withoutZ = false;
};

}  // namespace

ImportOutcome ReadGisFile(const std::string& path, ImportedData& out, FileProgress::Part progress) {
  QuietGdalErrors quiet;
  RegisterGdalDrivers();
  GdalDataset dataset(GDALDataset::FromHandle(
      GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, kGisDrivers, nullptr, nullptr)));
  if (!dataset)
    return {false, "Error reading GIS file: " + path + ": " + QuietGdalErrors::Text("not a GIS vector file")};

  std::uint64_t total = 0;
  for (OGRLayer* layer : dataset->GetLayers()) {
    // FALSE asks OGR not to scan the layer just to count it. A layer without a cheap count answers
    // -1 and adds nothing, so total may be too low.
    const GIntBig count = layer->GetFeatureCount(FALSE);
    if (count > 0) total += static_cast<std::uint64_t>(count);
  }
  std::uint64_t done = 0;
  std::uint64_t withoutZ = 0;
  for (OGRLayer* layer : dataset->GetLayers()) {
    const std::string name = layer->GetName();
    layer->ResetReading();
    for (const auto& feature : *layer) {
      // A feature without geometry gives null here; it still counts as done below.
      if (const OGRGeometry* geometry = feature->GetGeometryRef()) {
        GeometryCollector collector(out, name);
        collector.Add(*geometry);
        if (collector.WithoutZ()) ++withoutZ;
      }
      // The increment comes first in the condition so that it happens without a progress target
      // too.
      if (++done % kFileProgressRecords == 0 && progress) {
        // Once done passes an underestimated total it serves as the total itself, so the share
        // reported never exceeds the whole.
        progress.Advance(done, total > done ? total : done);
        if (progress.Cancelled()) return {false, "Cancelled"};
      }
    }
  }
  if (progress) progress.Advance(done, done);
  if (withoutZ > 0) out.report.warnings.push_back(std::to_string(withoutZ) + " " + kGisFeaturesWithoutZ);
  return {true, {}};
}

}  // namespace varnelo
