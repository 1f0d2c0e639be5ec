// The complete DXF reader and its hint scan on arbitrary bytes. The bytes are the whole
// file. Beside the sanitizers' checks: a failed read names its reason and leaves the data
// it was given; a successful one holds only finite coordinates and counts every entity it
// made; the group code pairs read through a buffer of a few bytes are those read through
// the default one.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/FuzzScratch.h"
#include "import/CompleteDxf.h"
#include "import/CompleteDxfHint.h"
#include "import/CompleteDxfPairs.h"

using varnelo::fuzz::Check;
using varnelo::fuzz::Finite;

namespace {

struct PairsRead {
  std::vector<std::pair<int, std::string>> pairs;
  bool failed = false;
  std::string message;
};

PairsRead ReadPairs(const std::string& path, std::size_t bufferSize) {
  PairsRead read;
  varnelo::DxfPairReader reader(path, bufferSize);
  Check(reader.IsOpen(), "scratch file not opened");
  while (reader.Next()) read.pairs.emplace_back(reader.Code(), std::string(reader.Value()));
  read.failed = reader.Failed();
  read.message = reader.Message();
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = varnelo::fuzz::ScratchPath();
  if (!varnelo::fuzz::WriteScratch(path, data, size)) return 0;

  // Small limits keep a run of blocks that double at every level quick.
  varnelo::PlacementLimits limits;
  limits.placedVertices = 10000;
  varnelo::ImportedData read;
  read.points.push_back(std::make_unique<varnelo::Point25D>(varnelo::Point25D{1, 2, 3}));
  const varnelo::ImportOutcome outcome = varnelo::ReadCompleteDxf(path, read, {}, limits);
  if (!outcome.ok) {
    Check(!outcome.message.empty(), "failed read without a message");
    Check(read.points.size() == 1 && read.polylines.empty(), "failed read changed the data");
  } else {
    std::uint64_t vertices = read.points.size();
    for (const auto& p : read.points) Check(Finite(p->x, p->y, p->z), "non-finite point coordinate");
    for (const auto& line : read.polylines) {
      for (const auto& v : line->m_vertices) Check(Finite(v.x, v.y, v.z), "non-finite polyline vertex");
      vertices += line->m_vertices.size();
    }
    std::uint64_t counted = 0;
    std::uint64_t inserts = 0;
    for (const auto& [kind, count] : read.report.kinds) {
      Check(count > 0, "a kind counted without an entity");
      (kind == "INSERT" ? inserts : counted) += count;
    }
    Check(counted == read.points.size() + read.polylines.size(), "entities made and counted differ");
    // Without INSERTs every vertex needs its own group in the file.
    if (inserts == 0) Check(vertices <= size, "more vertices than the file can hold");
  }

  static constexpr std::size_t kBufferSizes[] = {2, 3, 5, 8, 64, 4096};
  const PairsRead whole = ReadPairs(path, varnelo::DxfPairReader::kDefaultBufferSize);
  const PairsRead pieces = ReadPairs(path, kBufferSizes[size % std::size(kBufferSizes)]);
  Check(whole.pairs == pieces.pairs, "a small buffer reads other pairs");
  Check(whole.failed == pieces.failed && whole.message == pieces.message, "a small buffer ends otherwise");

  const varnelo::CompleteReaderHint hint = varnelo::FindEntitiesForCompleteReader(path);
  Check(hint.faces + hint.lines + hint.inserts + hint.polylines3d + hint.withoutMarkers <= size,
        "more entities found than the file can hold");
  return 0;
}
