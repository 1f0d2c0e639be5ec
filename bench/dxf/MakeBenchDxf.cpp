// make-bench-dxf PATH [MIB]: writes the generated benchmark drawing (default 100 MiB) for
// timing the command-line tool from a script.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/dxf/BenchDxf.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make-bench-dxf PATH [MIB]\n");
    return 2;
  }
  const std::size_t mebibytes = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 100;
  const auto counts = varnelo::bench::WriteBenchDxf(argv[1], mebibytes << 20);
  if (counts.bytes == 0) {
    std::fprintf(stderr, "make-bench-dxf: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: %zu bytes, %zu points, %zu polylines, %zu polyline vertices\n", argv[1], counts.bytes,
              counts.points, counts.polylines, counts.polylineVertices);
  return 0;
}
