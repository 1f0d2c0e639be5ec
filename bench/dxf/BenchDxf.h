#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace varnelo::bench {

// What a generated benchmark drawing holds.
struct BenchDxfCounts {
  std::size_t points = 0;
  std::size_t polylines = 0;
  std::size_t polylineVertices = 0;
  std::size_t bytes = 0;
};

// Writes an R2000-style survey drawing of about targetBytes: POINT entities and contour
// LWPOLYLINEs (with elevation), entity handles and subclass markers, as a CAD program
// writes them. The same seed gives the same file.
BenchDxfCounts WriteBenchDxf(const std::string& path, std::size_t targetBytes, std::uint32_t seed = 42);

// A path for the benchmark drawing of that size in the system's temporary folder.
std::string BenchDxfPath(std::size_t targetBytes);
// Writes the drawing unless a file of about that size is already there (from an earlier
// run); returns the file's size in bytes.
std::size_t EnsureBenchDxf(const std::string& path, std::size_t targetBytes);

}  // namespace varnelo::bench
