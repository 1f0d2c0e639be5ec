/*
 * Times DxfWriter on a generated grid mesh, once into a real file and once into /dev/null, so that
 * the cost of the disk can be told from that of formatting. Both benchmarks build the mesh before
 * the timed loop and make a new writer in each iteration. Rates come from the size of a real file.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dxf/DxfWriter.h"

namespace varnelo {
namespace {

// A regular grid of vertices at survey offsets, two faces per cell, so the coordinates have
// realistic lengths (500000.000000, 5000000.000000).
void BuildGridMesh(Mesh25D& mesh, int faceCount) {
  // Finds the smallest near-square grid with enough cells: 10000 faces need 5000 cells, which
  // gives 71 columns and 71 rows, and the face loops stop early in the last row.
  const int cells = faceCount / 2;
  int columns = 1;
  while (columns * columns < cells) ++columns;
  const int rows = (cells + columns - 1) / columns;
  std::vector<Vertex25D*> v;
  for (int r = 0; r <= rows; ++r) {
    for (int c = 0; c <= columns; ++c) {
      // Stored row by row with columns + 1 vertices each, which the index sums below rely on.
      // Heights repeat from run to run, between 100.000 and 100.996.
      v.push_back(mesh.AddVertex(500000.0 + 1.25 * c, 5000000.0 + 1.25 * r,
                                 100.0 + 0.001 * ((r * 7 + c * 13) % 997)));
    }
  }
  int made = 0;
  for (int r = 0; r < rows && made < faceCount; ++r) {
    for (int c = 0; c < columns && made < faceCount; ++c) {
      Vertex25D* a = v[r * (columns + 1) + c];
      Vertex25D* b = v[r * (columns + 1) + c + 1];
      Vertex25D* d = v[(r + 1) * (columns + 1) + c];
      Vertex25D* e = v[(r + 1) * (columns + 1) + c + 1];
      // Both faces share the diagonal from a to e and run counterclockwise.
      mesh.AddFace(a, b, e);
      if (++made < faceCount) {
        mesh.AddFace(a, e, d);
        ++made;
      }
    }
  }
}

std::string ScratchPath() {
  std::string folder = (std::filesystem::temp_directory_path() / "varnelo-bench-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so folder then holds the real name. The caller
  // removes the folder.
  if (mkdtemp(folder.data()) == nullptr) std::abort();
  return folder;
}

// Formatting and writing into a real file, finished (synced, closed, renamed) each time.
void BM_WriteMesh(benchmark::State& state) {
  Mesh25D mesh;
  BuildGridMesh(mesh, static_cast<int>(state.range(0)));
  const std::string folder = ScratchPath();
  const std::string path = folder + "/mesh.dxf";
  std::int64_t bytes = 0;
  for (auto _ : state) {
    DxfWriter writer(path);
    if (!writer.WriteMesh(mesh) || !writer.Finish()) state.SkipWithError("write failed");
    // Each iteration writes the same path again, so the sizes are summed for the rate.
    bytes += static_cast<std::int64_t>(std::filesystem::file_size(path));
  }
  state.SetBytesProcessed(bytes);
  state.counters["faces"] = static_cast<double>(mesh.m_faces.size());
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteMesh)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same into /dev/null (written directly, no sync): the cost of the writer itself.
void BM_WriteMeshToNull(benchmark::State& state) {
  Mesh25D mesh;
  BuildGridMesh(mesh, static_cast<int>(state.range(0)));
  const std::string folder = ScratchPath();
  {
    DxfWriter writer(folder + "/size.dxf");
    writer.WriteMesh(mesh);
    writer.Finish();
  }
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(folder + "/size.dxf"));
  std::filesystem::remove_all(folder);
  for (auto _ : state) {
    DxfWriter writer("/dev/null");
    if (!writer.WriteMesh(mesh) || !writer.Finish()) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(size * static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_WriteMeshToNull)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace varnelo

BENCHMARK_MAIN();
