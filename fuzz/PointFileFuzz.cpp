// The point-file reader on arbitrary bytes. The bytes are the whole file; the column order
// and the read buffer's size are picked from the length, so that lines and fields straddle
// buffer boundaries everywhere. The same file read in one buffer, and (when it
// has no CR) with CR LF line ends, must give the same points and bad lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzScratch.h"
#include "import/PointFileReader.h"

namespace {

using varnelo::fuzz::Check;
using varnelo::fuzz::Finite;

// Holds every input whole (the default buffer's megabytes would make each run slow under
// the sanitizers, to no gain on inputs of a few kilobytes).
constexpr std::size_t kWholeFile = std::size_t{1} << 16;

struct Read {
  varnelo::ImportOutcome outcome;
  varnelo::ImportedData data;
  varnelo::PointFileColumnsNeeded needed;
};

Read ReadFile(const std::string& path, const std::string& columns, std::size_t bufferSize) {
  Read read;
  read.outcome = varnelo::ReadPointFile(path, columns, read.data, {}, &read.needed, bufferSize);
  return read;
}

bool SameRead(const Read& a, const Read& b) {
  if (a.outcome.ok != b.outcome.ok || a.outcome.message != b.outcome.message) return false;
  if (a.needed.columns != b.needed.columns || a.needed.line != b.needed.line) return false;
  if (a.data.points.size() != b.data.points.size()) return false;
  for (std::size_t i = 0; i < a.data.points.size(); ++i) {
    if (std::memcmp(a.data.points[i].get(), b.data.points[i].get(), sizeof(varnelo::Point25D)) != 0)
      return false;
  }
  const auto& badA = a.data.report.badLines;
  const auto& badB = b.data.report.badLines;
  return std::equal(badA.begin(), badA.end(), badB.begin(), badB.end(),
                    [](const varnelo::BadLine& x, const varnelo::BadLine& y) {
                      return x.line == y.line && x.reason == y.reason;
                    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = varnelo::fuzz::ScratchPath();
  if (!varnelo::fuzz::WriteScratch(path, data, size)) return 0;
  static const char* const kOrders[] = {"", "", "XYZ", "PNEZD", "-yxz", "PNQZ"};
  static constexpr std::size_t kBufferSizes[] = {1, 2, 3, 5, 8, 64, 4096, kWholeFile};
  const std::string columns = kOrders[size % std::size(kOrders)];
  const std::size_t bufferSize = kBufferSizes[size / std::size(kOrders) % std::size(kBufferSizes)];

  const Read read = ReadFile(path, columns, bufferSize);
  const auto& points = read.data.points;
  const auto& bad = read.data.report.badLines;
  const std::size_t lines = static_cast<std::size_t>(std::count(data, data + size, '\n')) + 1;
  if (read.outcome.ok) {
    Check(read.needed.columns == 0, "columns needed on a read that succeeded");
    for (const auto& p : points) {
      Check(Finite(p->x, p->y, p->z), "non-finite point");
    }
    Check(points.size() + bad.size() <= lines, "more points and bad lines than lines");
    for (std::size_t i = 0; i < bad.size(); ++i) {
      Check(bad[i].line >= 1 && bad[i].line <= lines, "bad line number outside the file");
      Check(i == 0 || bad[i].line > bad[i - 1].line, "bad lines out of order");
      Check(!bad[i].reason.empty(), "bad line without a reason");
    }
  } else {
    Check(!read.outcome.message.empty(), "failed read without a message");
    Check(read.outcome.message.find("--columns") != std::string::npos,
          "failure that does not name --columns");
    Check(read.needed.columns != 0 || !columns.empty(), "columns needed without a count");
    Check(read.needed.line <= lines, "columns needed on a line outside the file");
  }

  Check(SameRead(read, ReadFile(path, columns, kWholeFile)), "buffer size changed the read");
  if (std::memchr(data, '\r', size) == nullptr) {
    std::string crlf;
    for (std::size_t i = 0; i < size; ++i) {
      if (data[i] == '\n') crlf += '\r';
      crlf += static_cast<char>(data[i]);
    }
    if (varnelo::fuzz::WriteScratch(path, crlf.data(), crlf.size())) {
      Check(SameRead(read, ReadFile(path, columns, bufferSize)), "CR LF line ends changed the read");
    }
  }
  return 0;
}
