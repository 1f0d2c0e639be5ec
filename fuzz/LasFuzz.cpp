// The LAS reader on arbitrary bytes. The bytes are the whole file; the classes kept and the
// read buffer's size are picked from the length. A read that succeeds counts every record
// it keeps, keeps only finite points of the classes asked for, and reads the same through
// one buffer that holds the whole file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzScratch.h"
#include "import/LasReader.h"

using varnelo::fuzz::Check;
using varnelo::fuzz::Finite;

// Holds every input whole (the default buffer's megabyte would make each run slow under the
// sanitizers, to no gain on inputs of a few kilobytes).
constexpr std::size_t kWholeFile = std::size_t{1} << 16;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = varnelo::fuzz::ScratchPath();
  if (!varnelo::fuzz::WriteScratch(path, data, size)) return 0;
  static const std::vector<int> kClasses[] = {{}, {2}, {1, 9, 200}};
  static constexpr std::size_t kBufferSizes[] = {1, 64, 4096, kWholeFile};
  const std::vector<int>& classes = kClasses[size % std::size(kClasses)];
  const std::size_t bufferSize = kBufferSizes[size / std::size(kClasses) % std::size(kBufferSizes)];

  varnelo::ImportedData read;
  const varnelo::ImportOutcome outcome = varnelo::ReadLasFile(path, classes, read, {}, bufferSize);
  if (!outcome.ok) {
    Check(!outcome.message.empty(), "failed read without a message");
    return 0;
  }
  std::uint64_t counted = 0;
  std::uint64_t kept = 0;
  for (const auto& [classification, count] : read.report.classes) {
    Check(classification >= 0 && classification <= 255 && count > 0, "bad classification count");
    counted += count;
    bool keeps = classes.empty();
    for (int c : classes) keeps = keeps || c == classification;
    if (keeps) kept += count;
  }
  Check(read.points.size() == kept, "points kept differ from the counts of their classes");
  // Every record counted is at least 20 bytes after a header of at least 227.
  Check(size >= varnelo::kLasMinimumHeaderSize && counted <= (size - varnelo::kLasMinimumHeaderSize) / 20,
        "more records than the file can hold");
  for (const auto& p : read.points) {
    Check(Finite(p->x, p->y, p->z), "non-finite point");
  }

  varnelo::ImportedData again;
  Check(varnelo::ReadLasFile(path, classes, again, {}, kWholeFile).ok, "second read failed");
  Check(again.points.size() == read.points.size() && again.report.classes == read.report.classes,
        "buffer size changed the read");
  for (std::size_t i = 0; i < again.points.size(); ++i) {
    Check(std::memcmp(again.points[i].get(), read.points[i].get(), sizeof(varnelo::Point25D)) == 0,
          "buffer size changed a point");
  }
  return 0;
}
