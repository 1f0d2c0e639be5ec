// Reading speed of the point-file and LAS readers on generated files in the system's
// temporary folder (kept there between runs, written again when missing): survey points
// at UTM coordinates, as text (XYZ with blanks, and PNEZD with commas and a header) of about
// 100 MB, and as LAS 1.2 format 1 and 1.4 format 6 of 4 000 000 points each. The rate is
// file bytes per second; freeing the points between reads is not timed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "import/LasReader.h"
#include "import/PointFileReader.h"
#include "support/HeapTuning.h"

namespace varnelo {
namespace {

// Each benchmark gives RunRead a byte count from one of the Ensure functions and a lambda that
// does the reading; RunRead times the lambda and turns the count into a rate. The Ensure functions
// reuse a file that is there, else fill it from a generator with a fixed seed. A count of 0 means
// the file could not be opened for writing, and RunRead then reports an error instead of reading.
// The file is written while RunRead's arguments are evaluated, so that work stays outside the
// timed loop.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string BenchPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("varnelo-bench-" + name)).string();
}

// Writes the file through `fill` unless it is there; returns its size.
template <typename Fill>
std::uint64_t Ensure(const std::string& path, Fill fill) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // An empty file counts as missing. Any other is taken as it stands, so a changed generator shows
  // its effect once the old file is deleted or the name changes.
  if (!ec && size > 0) return size;
  {
    // The inner block closes the file, and so flushes its buffer, before the size is taken below.
    // unique_ptr doesn't call the closer for a null pointer, so a failed open never reaches
    // fclose.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return 0;
    fill(file.get());
  }
  return std::filesystem::file_size(path);
}

constexpr std::uint64_t kTextBytes = std::uint64_t{100} << 20;

std::uint64_t EnsureTextFile(const std::string& path, bool pnezd) {
  return Ensure(path, [pnezd](std::FILE* file) {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> dx(0.0, 10000.0), dz(100.0, 400.0);
    std::string text;
    std::uint64_t written = 0;
    if (pnezd) text = "Point,Northing,Easting,Elevation,Code\n";
    // Flushed and pending bytes both count, so the file passes kTextBytes by less than one line.
    // The loop index doubles as the PNEZD point number, starting at 1.
    for (std::uint64_t i = 1; written + text.size() < kTextBytes; ++i) {
      char line[128];
      const double x = 500000.0 + dx(rng), y = 5000000.0 + dx(rng), z = dz(rng);
      // PNEZD puts the northing y before the easting x, XYZ the other way round. The longest line
      // here is about 43 characters, well within the buffer.
      const int length = pnezd ? std::snprintf(line, sizeof line, "%llu,%.3f,%.3f,%.3f,GND\n",
                                               static_cast<unsigned long long>(i), y, x, z)
                               : std::snprintf(line, sizeof line, "%.3f %.3f %.3f\n", x, y, z);
      text.append(line, static_cast<std::size_t>(length));
      if (text.size() > (1u << 20)) {
        std::fwrite(text.data(), 1, text.size(), file);
        written += text.size();
        text.clear();
      }
    }
    std::fwrite(text.data(), 1, text.size(), file);
  });
}

constexpr std::uint32_t kLasPoints = 4000000;

// Copying bytes allows fields at odd offsets, such as the record length at 105, which a store
// through a cast pointer would misalign.
void Put(unsigned char* at, const void* value, std::size_t size) {
  std::memcpy(at, value, size);  // the machines measured are little-endian, like LAS
}

// A LAS file of kLasPoints survey points over 10 km, classes 1, 2 (most) and 9, one point
// in a hundred withheld: 1.2 format 1 or 1.4 format 6.
std::uint64_t EnsureLasFile(const std::string& path, bool extended) {
  return Ensure(path, [extended](std::FILE* file) {
    const std::uint16_t headerSize = extended ? 375 : 227;
    const std::uint16_t recordLength = extended ? 30 : 28;
    // Sized for the longer header and zeroed, so fields not set below read as 0; the 1.2 file
    // takes the first 227 bytes.
    unsigned char header[375] = {};
    std::memcpy(header, "LASF", 4);
    header[24] = 1;
    header[25] = extended ? 4 : 2;
    Put(header + 94, &headerSize, 2);
    // Nothing stands between header and points, so the points start where the header ends.
    const std::uint32_t offset = headerSize;
    Put(header + 96, &offset, 4);
    header[104] = extended ? 6 : 1;
    Put(header + 105, &recordLength, 2);
    // Format 6 leaves this 32-bit count 0 and carries the count in the 64-bit field at 247, which
    // lies past the end of the 227-byte header.
    const std::uint32_t legacy = extended ? 0 : kLasPoints;
    Put(header + 107, &legacy, 4);
    // A coordinate is raw * scale + origin: a raw x of 1234567 gives 500000 + 1234.567 =
    // 501234.567.
    const double scale[3] = {0.001, 0.001, 0.001};
    const double origin[3] = {500000.0, 5000000.0, 0.0};
    Put(header + 131, scale, sizeof scale);
    Put(header + 155, origin, sizeof origin);
    const std::uint64_t count = kLasPoints;
    if (extended) Put(header + 247, &count, 8);
    std::fwrite(header, 1, headerSize, file);

    std::mt19937_64 rng(42);
    std::uniform_int_distribution<std::int32_t> dxy(0, 10000000), dz(100000, 400000);
    std::string records;
    for (std::uint32_t i = 0; i < kLasPoints; ++i) {
      unsigned char record[30] = {};
      // Braces evaluate left to right, so the draws come in the order x, y, z.
      const std::int32_t xyz[3] = {dxy(rng), dxy(rng), dz(rng)};
      Put(record, xyz, sizeof xyz);
      const int classification = i % 10 == 0 ? 1 : i % 10 == 1 ? 9 : 2;
      // These indices are multiples of 10, so every withheld point has class 1 and no ground point
      // is withheld.
      const bool withheld = i % 100 == 50;
      if (extended) {
        // Format 6 keeps the flags and the class in separate bytes. Format 1 packs both into byte
        // 15: class 1 withheld becomes 0x01 | 0x80 = 0x81.
        record[15] = withheld ? 0x04 : 0;
        record[16] = static_cast<unsigned char>(classification);
      } else {
        record[15] = static_cast<unsigned char>(classification | (withheld ? 0x80 : 0));
      }
      records.append(reinterpret_cast<const char*>(record), recordLength);
      if (records.size() > (1u << 20)) {
        std::fwrite(records.data(), 1, records.size(), file);
        records.clear();
      }
    }
    std::fwrite(records.data(), 1, records.size(), file);
  });
}

template <typename Read>
void RunRead(benchmark::State& state, std::uint64_t bytes, Read read) {
  if (bytes == 0) {
    state.SkipWithError("cannot write the benchmark file");
    return;
  }
  std::size_t points = 0;
  for (auto _ : state) {
    ImportedData data;
    const ImportOutcome outcome = read(data);
    if (!outcome.ok) {
      state.SkipWithError(outcome.message.c_str());
      return;
    }
    // Taken before the points are cleared; the counter shows the last read's number.
    points = data.points.size();
    state.PauseTiming();
    // Cleared here because data's own destructor runs after timing has resumed.
    ClearPoints(data.points);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["points"] = static_cast<double>(points);
}

void BM_PointFileXyz(benchmark::State& state) {
  const std::string path = BenchPath("points.xyz");
  RunRead(state, EnsureTextFile(path, false),
          [&](ImportedData& data) { return ReadPointFile(path, "", data); });
}
void BM_PointFilePnezdCsv(benchmark::State& state) {
  const std::string path = BenchPath("points-pnezd.csv");
  RunRead(state, EnsureTextFile(path, true),
          [&](ImportedData& data) { return ReadPointFile(path, "", data); });
}
void BM_LasFormat1(benchmark::State& state) {
  const std::string path = BenchPath("cloud-1.2-format1.las");
  RunRead(state, EnsureLasFile(path, false), [&](ImportedData& data) { return ReadLasFile(path, {}, data); });
}
void BM_LasFormat6(benchmark::State& state) {
  const std::string path = BenchPath("cloud-1.4-format6.las");
  RunRead(state, EnsureLasFile(path, true), [&](ImportedData& data) { return ReadLasFile(path, {}, data); });
}
// Ground only: most points kept, the others counted.
void BM_LasFormat6Ground(benchmark::State& state) {
  const std::string path = BenchPath("cloud-1.4-format6.las");
  // Class 2 falls to i % 10 from 2 to 9, so 3 200 000 of the 4 000 000 points match, while the
  // rate still counts the whole file's bytes.
  RunRead(state, EnsureLasFile(path, true), [&](ImportedData& data) { return ReadLasFile(path, {2}, data); });
}

BENCHMARK(BM_PointFileXyz)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PointFilePnezdCsv)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LasFormat1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LasFormat6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LasFormat6Ground)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace varnelo

int main(int argc, char** argv) {
  // As the programs do before they load.
  varnelo::TuneHeapForLargeData();
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so whatever is left is a mistake and ends the run
  // before anything is measured.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
