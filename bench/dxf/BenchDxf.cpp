/*
 * Makes the generated drawing for the DXF benchmarks as text put together in memory and written
 * out in large pieces. EnsureBenchDxf keeps a file of fitting size and otherwise calls
 * WriteBenchDxf, which sends group code and value pairs through an Output until enough bytes are
 * counted. The text depends on the order of the random draws, so adding or moving one changes what
 * follows it.
 */
#include "bench/dxf/BenchDxf.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

namespace varnelo::bench {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Buffers the pairs in m_text and borrows the file, which must still be open when the destructor
// flushes the rest.
class Output {
 public:
  explicit Output(std::FILE* file) : m_file(file) {}
  ~Output() { Flush(); }
  void Pair(int code, const char* value) {
    Append(code);
    m_text += value;
    m_text += '\n';
  }
  void Pair(int code, double value) {
    char number[48];
    std::snprintf(number, sizeof number, "%.3f", value);
    Pair(code, number);
  }
  // A plain int value would be ambiguous among the three overloads, so flags go in as text ("1")
  // and counts as std::size_t.
  void Pair(int code, std::size_t value) { Pair(code, std::to_string(value).c_str()); }
  std::size_t Handle() { return m_handle++; }
  void HandlePair(std::size_t handle) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "%zX", handle);
    Pair(5, hex);
  }
  // Includes text still in the buffer, so the size loop need not flush first.
  std::size_t Written() const { return m_written + m_text.size(); }
  void Flush() {
    std::fwrite(m_text.data(), 1, m_text.size(), m_file);
    m_written += m_text.size();
    m_text.clear();
  }
  void FlushIfLarge() {
    if (m_text.size() > (1u << 20)) Flush();
  }

 private:
  void Append(int code) {
    char text[16];
    std::snprintf(text, sizeof text, "%3d\n", code);
    m_text += text;
  }
  std::FILE* m_file;
  std::string m_text;
  std::size_t m_written = 0;
  std::size_t m_handle = 0x30;
};

void EntityHead(Output& out, const char* name, const char* layer) {
  out.Pair(0, name);
  out.HandlePair(out.Handle());
  out.Pair(330, "1F");
  out.Pair(100, "AcDbEntity");
  out.Pair(8, layer);
}

}  // namespace

BenchDxfCounts WriteBenchDxf(const std::string& path, std::size_t targetBytes, std::uint32_t seed) {
  BenchDxfCounts counts;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  // Zero bytes in the counts tells the caller that the file could not be opened.
  if (!file) return counts;
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Declared after file, so it is destroyed first, while the file is still open.
  Output out(file.get());

  out.Pair(0, "SECTION");
  out.Pair(2, "HEADER");
  out.Pair(9, "$ACADVER");
  out.Pair(1, "AC1015");
  out.Pair(0, "ENDSEC");
  out.Pair(0, "SECTION");
  out.Pair(2, "ENTITIES");
  // Blocks of survey points alternate with contour lines, about 70 % of the bytes points.
  const double x0 = 500000.0;
  const double y0 = 5000000.0;
  // Tested once per round of 700 points and 3 contours, so the file can pass the target by roughly
  // 100 KB.
  while (out.Written() < targetBytes) {
    for (int i = 0; i < 700; ++i) {
      const double x = x0 + 5000.0 * unit(random);
      const double y = y0 + 5000.0 * unit(random);
      const double z = 200.0 + 40.0 * std::sin(x / 700.0) * std::cos(y / 900.0) + unit(random);
      EntityHead(out, "POINT", "SURVEY_POINTS");
      out.Pair(100, "AcDbPoint");
      out.Pair(10, x);
      out.Pair(20, y);
      out.Pair(30, z);
      ++counts.points;
    }
    for (int i = 0; i < 3; ++i) {
      const std::size_t vertices = 50 + random() % 200;
      const double cx = x0 + 5000.0 * unit(random);
      const double cy = y0 + 5000.0 * unit(random);
      const double radius = 20.0 + 300.0 * unit(random);
      EntityHead(out, "LWPOLYLINE", "CONTOURS");
      out.Pair(100, "AcDbPolyline");
      // Must equal the number of 10/20 pairs written below.
      out.Pair(90, vertices);
      out.Pair(70, i == 0 ? "1" : "0");
      out.Pair(43, 0.0);
      out.Pair(38, 150.0 + 10.0 * static_cast<double>(random() % 20));
      for (std::size_t k = 0; k < vertices; ++k) {
        // The start is not repeated: with 50 vertices the last lies at 352.8 degrees, and flag 1
        // closes the first contour of each round.
        const double angle = 6.283185307179586 * static_cast<double>(k) / static_cast<double>(vertices);
        out.Pair(10, cx + radius * std::cos(angle));
        out.Pair(20, cy + radius * std::sin(angle));
      }
      ++counts.polylines;
      counts.polylineVertices += vertices;
    }
    out.FlushIfLarge();
  }
  out.Pair(0, "ENDSEC");
  out.Pair(0, "EOF");
  out.Flush();
  counts.bytes = out.Written();
  return counts;
}

std::string BenchDxfPath(std::size_t targetBytes) {
  // Sizes are cut to whole MiB, so targets within the same MiB share one file.
  return (std::filesystem::temp_directory_path() /
          ("varnelo-bench-" + std::to_string(targetBytes >> 20) + "MiB.dxf"))
      .string();
}

std::size_t EnsureBenchDxf(const std::string& path, std::size_t targetBytes) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // Only the size is compared, not the content: a 10 MiB target accepts 10 MiB up to just under 14
  // MiB, which leaves room for the last round.
  if (!ec && size >= targetBytes && size < targetBytes + (std::size_t{4} << 20)) return size;
  return WriteBenchDxf(path, targetBytes).bytes;
}

}  // namespace varnelo::bench
