// Reading speed of the complete DXF reader on the contour drawing that
// bench/data/make_contour_survey.py writes (spot heights and contour LWPOLYLINEs, R2000 with
// subclass markers, some 26 MB), beside what was weighed against it on the same file: the
// plain reader's two passes and GDAL's DXF driver. Also the reader on a drawing of 3D
// entities as R12 writes them (3D POLYLINEs, 3DFACEs, POINTs, no subclass markers), and the
// one scan that tells the load report whether the drawing holds such entities.
//
// The contour drawing is made once in the temporary folder (python3), or taken from
// VARNELO_CONTOUR_DXF. Rates are bytes of the file per second.
#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogrsf_frmts.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "dxf/DxfParser.h"
#include "import/CompleteDxf.h"
#include "import/CompleteDxfHint.h"

namespace varnelo {
namespace {

std::uint64_t SizeOf(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}

const std::string& ContourDrawing() {
  static const std::string path = [] {
    if (const char* given = std::getenv("VARNELO_CONTOUR_DXF"); given != nullptr && *given != '\0')
      return std::string(given);
    const std::string made = (std::filesystem::temp_directory_path() / "varnelo-bench-contours.dxf").string();
    if (SizeOf(made) == 0) {
      const std::string command =
          "python3 " VARNELO_SOURCE_DIR "/bench/data/make_contour_survey.py '" + made + "'";
      if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cannot write %s\n", made.c_str());
    }
    return made;
  }();
  return path;
}

// An R12 drawing of survey-like 3D entities without subclass markers: per group a 3D
// POLYLINE of 20 vertices, two 3DFACEs and ten POINTs, coordinates with six decimals as the
// TIN writer gives them, about targetBytes in all.
const std::string& R12Drawing() {
  static const std::string path = [] {
    constexpr std::uint64_t kTargetBytes = 32u << 20;
    const std::string made = (std::filesystem::temp_directory_path() / "varnelo-bench-r12-3d.dxf").string();
    if (SizeOf(made) > kTargetBytes / 2) return made;
    std::FILE* file = std::fopen(made.c_str(), "wb");
    if (file == nullptr) return made;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> along(0.0, 1000.0);
    const auto corner = [&](int k) {
      std::fprintf(file, "1%d\n%.6f\n2%d\n%.6f\n3%d\n%.6f\n", k, 500000.0 + along(random), k,
                   5000000.0 + along(random), k, along(random) / 10.0);
    };
    std::fputs("0\nSECTION\n2\nENTITIES\n", file);
    while (static_cast<std::uint64_t>(std::ftell(file)) < kTargetBytes) {
      std::fputs("0\nPOLYLINE\n8\nBREAKLINES\n66\n1\n10\n0.0\n20\n0.0\n30\n0.0\n70\n8\n", file);
      for (int v = 0; v < 20; ++v) {
        std::fputs("0\nVERTEX\n8\nBREAKLINES\n", file);
        corner(0);
        std::fputs("70\n32\n", file);
      }
      std::fputs("0\nSEQEND\n8\nBREAKLINES\n", file);
      for (int f = 0; f < 2; ++f) {
        std::fputs("0\n3DFACE\n8\nFACES\n", file);
        for (int k = 0; k < 4; ++k) corner(k);
      }
      for (int p = 0; p < 10; ++p) {
        std::fputs("0\nPOINT\n8\nSPOTS\n", file);
        corner(0);
      }
    }
    std::fputs("0\nENDSEC\n0\nEOF\n", file);
    std::fclose(file);
    return made;
  }();
  return path;
}

void Rate(benchmark::State& state, const std::string& path, std::size_t points, std::size_t polylines) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SizeOf(path)));
  state.counters["points"] = static_cast<double>(points);
  state.counters["polylines"] = static_cast<double>(polylines);
}

void CompleteReader(benchmark::State& state, const std::string& path) {
  std::size_t points = 0;
  std::size_t polylines = 0;
  for (auto _ : state) {
    ImportedData data;
    const ImportOutcome outcome = ReadCompleteDxf(path, data);
    if (!outcome.ok) state.SkipWithError(outcome.message.c_str());
    points = data.points.size();
    polylines = data.polylines.size();
    benchmark::DoNotOptimize(data);
  }
  Rate(state, path, points, polylines);
}

void BM_CompleteReader_Contours(benchmark::State& state) {
  CompleteReader(state, ContourDrawing());
}

void BM_CompleteReader_R12Entities3d(benchmark::State& state) {
  CompleteReader(state, R12Drawing());
}

void BM_CompleteReaderHint_Contours(benchmark::State& state) {
  CompleteReaderHint hint;
  for (auto _ : state) {
    hint = FindEntitiesForCompleteReader(ContourDrawing());
    benchmark::DoNotOptimize(hint);
  }
  Rate(state, ContourDrawing(), 0, 0);
}

void BM_PlainReader_Contours(benchmark::State& state) {
  std::size_t points = 0;
  std::size_t polylines = 0;
  for (auto _ : state) {
    PointList pointList;
    PolylineList polylineList;
    DxfParser parser(ContourDrawing());
    parser.ReadPoints(pointList);
    parser.ReadPolylines(polylineList);
    points = pointList.size();
    polylines = polylineList.size();
    benchmark::DoNotOptimize(pointList);
  }
  Rate(state, ContourDrawing(), points, polylines);
}

// GDAL's DXF driver as the reader would use it: every feature's geometry into points and
// polylines with their layer, blocks inlined (the driver's default).
void BM_GdalDxfDriver_Contours(benchmark::State& state) {
  GDALAllRegister();
  std::size_t points = 0;
  std::size_t polylines = 0;
  for (auto _ : state) {
    PointList pointList;
    PolylineList polylineList;
    GDALDataset* dataset = GDALDataset::Open(ContourDrawing().c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY);
    if (dataset == nullptr) {
      state.SkipWithError("GDAL cannot open the drawing");
      break;
    }
    for (OGRLayer* layer : dataset->GetLayers()) {
      const int layerField = layer->GetLayerDefn()->GetFieldIndex("Layer");
      for (const auto& feature : *layer) {
        const OGRGeometry* geometry = feature->GetGeometryRef();
        if (geometry == nullptr) continue;
        const auto type = wkbFlatten(geometry->getGeometryType());
        if (type == wkbPoint) {
          const OGRPoint* p = geometry->toPoint();
          pointList.push_back(std::make_unique<Point25D>(Point25D{p->getX(), p->getY(), p->getZ()}));
        } else if (type == wkbLineString) {
          const OGRLineString* line = geometry->toLineString();
          auto polyline = std::make_unique<Polyline25D>();
          polyline->m_vertices.reserve(static_cast<std::size_t>(line->getNumPoints()));
          for (int i = 0; i < line->getNumPoints(); ++i) {
            polyline->m_vertices.push_back({line->getX(i), line->getY(i), line->getZ(i)});
          }
          polyline->m_layer = feature->GetFieldAsString(layerField);
          polylineList.push_back(std::move(polyline));
        }
      }
    }
    GDALClose(dataset);
    points = pointList.size();
    polylines = polylineList.size();
    benchmark::DoNotOptimize(pointList);
  }
  Rate(state, ContourDrawing(), points, polylines);
}

BENCHMARK(BM_CompleteReader_Contours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompleteReader_R12Entities3d)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompleteReaderHint_Contours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReader_Contours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GdalDxfDriver_Contours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace varnelo

BENCHMARK_MAIN();
