/*
 * Reads LAS points through one shared routine with two outlets: ReadLasFile appends them to a
 * list, StreamLasFile hands them to a callback. ReadLasPoints has the header checked, seeks to the
 * point data, then alternates between filling a buffer with whole records and passing it to
 * ReadRecords, which filters and scales. RecordRead carries the scale, the class filter and the
 * tallies from buffer to buffer. The tallies reach the report only after the last buffer, so a
 * failed or cancelled read leaves report.classes as it was.
 */
#include "import/LasReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "import/ReadCancelled.h"

namespace varnelo {

namespace {

// Closes the file on every return path; unique_ptr does not call it for the null pointer of a
// failed fopen.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// One entry for each value of a byte, so a classification taken from a record is always a valid
// index.
constexpr int kClassifications = 256;

std::int32_t LoadInt32(const unsigned char* p) {
  // The bytes are joined as unsigned values because shifting a high top byte in a signed int could
  // overflow. The last cast restores the sign: FF FF FF FF becomes -1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 |
                                   static_cast<std::uint32_t>(p[3]) << 24);
}

// What the loop over a buffer of records needs beside the records.
struct RecordRead {
  double scale[3];
  double offset[3];
  std::array<bool, kClassifications> keep{};
  std::array<std::uint64_t, kClassifications> counts{};
};

// The points of `count` records of `length` bytes. Formats 6 to 10 (kExtended) keep the
// classification in a byte of its own and the withheld flag among the classification flags.
template <bool kExtended, typename Take>
void ReadRecords(const unsigned char* records, std::size_t count, std::size_t length, RecordRead& read,
                 Take& take) {
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* record = records + i * length;
    int classification;
    bool withheld;
    // The format is the same for the whole file, so the choice is made at compile time and not
    // once per record.
    if constexpr (kExtended) {
      withheld = (record[15] & 0x04) != 0;
      classification = record[16];
    } else {
      withheld = (record[15] & 0x80) != 0;
      // For example, 0x02 is class 2 and is read, while 0x82 is class 2 with the withheld bit and
      // is passed over.
      classification = record[15] & 0x1F;
    }
    if (withheld) continue;
    // Counted before the filter, so the report also shows classes that were not kept.
    ++read.counts[static_cast<std::size_t>(classification)];
    if (!read.keep[static_cast<std::size_t>(classification)]) continue;
    // A raw 123456 with scale 0.01 and offset 1000 becomes 2234.56.
    take(static_cast<double>(LoadInt32(record)) * read.scale[0] + read.offset[0],
         static_cast<double>(LoadInt32(record + 4)) * read.scale[1] + read.offset[1],
         static_cast<double>(LoadInt32(record + 8)) * read.scale[2] + read.offset[2]);
  }
}

std::string TruncatedMessage(std::uint64_t given, std::uint64_t held) {
  return "LAS file is truncated: its header gives " + std::to_string(given) + " points, the file holds " +
         std::to_string(held);
}

// The read of ReadLasFile with each kept point given to take(x, y, z); reserve(count) is
// told the header's point count when every class is kept.
template <typename Take, typename Reserve>
ImportOutcome ReadLasPoints(const std::string& path, const std::vector<int>& classes, Take& take,
                            const Reserve& reserve, ImportReport& report, FileProgress::Part progress,
                            std::size_t bufferSize) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return {false, "Can't open file " + path};
  std::uint64_t fileSize = 0;
  struct stat info {};
  // For anything but a regular file the size stays 0, meaning unknown. That turns off the header's
  // size checks, the reserve and the progress steps, but not the test for cancelling.
  if (fstat(fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode)) {
    fileSize = static_cast<std::uint64_t>(info.st_size);
  }

  unsigned char headerBytes[kLasHeaderBytesRead];
  const std::size_t headerRead = std::fread(headerBytes, 1, sizeof headerBytes, file.get());
  LasHeader header;
  std::string message;
  if (!ParseLasHeader(headerBytes, headerRead, fileSize, header, message)) return {false, message};
  if (fseeko(file.get(), static_cast<off_t>(header.pointDataOffset), SEEK_SET) != 0) {
    return {false, "Can't read the points of " + path};
  }

  RecordRead read;
  for (int axis = 0; axis < 3; ++axis) {
    read.scale[axis] = header.scale[axis];
    read.offset[axis] = header.offset[axis];
  }
  // With a filter there is no reserve, because the header's count covers all classes and may far
  // exceed the points kept.
  if (classes.empty()) {
    read.keep.fill(true);
    // The header check bounds the count by the file's size.
    if (fileSize != 0) reserve(header.pointCount);
  } else {
    for (int c : classes) {
      // Numbers outside 0 to 255 are ignored. A list holding nothing else is still a filter, and
      // then keeps no point.
      if (c >= 0 && c < kClassifications) read.keep[static_cast<std::size_t>(c)] = true;
    }
  }

  const std::size_t length = header.recordLength;
  // With the default buffer and 34-byte records this is 1048576 / 34 = 30840 records. The lower
  // limit of 1 makes room for a record longer than bufferSize.
  const std::size_t perBuffer = std::max<std::size_t>(bufferSize / length, 1);
  const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(perBuffer * length);
  const bool extended = header.pointFormat >= 6;
  std::uint64_t done = 0;
  while (done < header.pointCount) {
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(perBuffer, header.pointCount - done));
    // With the record length as item size, fread returns complete records only, so a partial one
    // at the end is never decoded.
    const std::size_t got = std::fread(buffer.get(), length, wanted, file.get());
    if (extended) {
      ReadRecords<true>(buffer.get(), got, length, read, take);
    } else {
      ReadRecords<false>(buffer.get(), got, length, read, take);
    }
    done += got;
    // The records just read have already gone to take, so a caller can hold points from a read
    // that then fails.
    if (got < wanted) return {false, TruncatedMessage(header.pointCount, done)};
    if (progress) {
      const std::uint64_t bytes =
          done == header.pointCount ? fileSize : header.pointDataOffset + done * length;
      if (fileSize != 0) progress.Advance(std::min(bytes, fileSize), fileSize);
      if (progress.Cancelled()) return {false, kReadCancelledText};
    }
  }
  for (int c = 0; c < kClassifications; ++c) {
    if (read.counts[static_cast<std::size_t>(c)] != 0)
      report.classes[c] = read.counts[static_cast<std::size_t>(c)];
  }
  return {true, {}};
}

}  // namespace

ImportOutcome ReadLasFile(const std::string& path, const std::vector<int>& classes, ImportedData& out,
                          FileProgress::Part progress, std::size_t bufferSize) {
  PointList& points = out.points;
  auto take = [&points](double x, double y, double z) {
    points.push_back(std::make_unique<Point25D>(Point25D{x, y, z}));
  };
  // Adds to the present size because points are appended to whatever the list already holds.
  auto reserve = [&points](std::uint64_t count) { points.reserve(points.size() + count); };
  return ReadLasPoints(path, classes, take, reserve, out.report, progress, bufferSize);
}

ImportOutcome StreamLasFile(const std::string& path, const std::vector<int>& classes,
                            const std::function<void(double x, double y, double z)>& take,
                            ImportReport& report, FileProgress::Part progress) {
  auto reserve = [](std::uint64_t) {};
  return ReadLasPoints(path, classes, take, reserve, report, progress, kLasBufferSize);
}

ImportOutcome LazNotSupported() {
  return {false, kLazNotSupportedText};
}

}  // namespace varnelo
