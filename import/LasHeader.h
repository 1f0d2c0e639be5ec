#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace varnelo {

// What the reader takes from a LAS file's public header block (little-endian throughout):
//
//   offset  size  field
//        0     4  file signature "LASF"
//       24     1  version major      25  1  version minor
//       94     2  header size        96  4  offset to point data
//      104     1  point data format (bit 7 or 6 set: LAZ, compressed)
//      105     2  point record length
//      107     4  number of point records (legacy, 32 bits)
//      131  3x 8  X, Y, Z scale factors   155  3x 8  X, Y, Z offsets
//      247     8  number of point records (1.4, 64 bits)
struct LasHeader {
  int versionMajor = 0;
  int versionMinor = 0;
  std::uint32_t headerSize = 0;
  std::uint64_t pointDataOffset = 0;
  int pointFormat = 0;
  std::uint32_t recordLength = 0;
  std::uint64_t pointCount = 0;
  double scale[3] = {0.0, 0.0, 0.0};
  double offset[3] = {0.0, 0.0, 0.0};
};

// The size of a 1.0 to 1.2 header; later versions' headers are longer.
inline constexpr std::size_t kLasMinimumHeaderSize = 227;
// Bytes ParseLasHeader looks at, at most: to the end of the 1.4 64-bit point count.
inline constexpr std::size_t kLasHeaderBytesRead = 255;
inline constexpr int kLasMaxPointFormat = 10;

inline constexpr const char* kLazNotSupportedText =
    "LAZ (compressed LAS) is not supported: decompress it first, for example with laszip";

// The shortest record of a point data format (0 to 10).
std::uint32_t LasMinimumRecordLength(int pointFormat);

// Reads the header from the first `size` bytes of a file of fileSize bytes (fileSize 0: not
// known) and checks that its points can be read: the signature, the version (1.0 to 1.4), an
// uncompressed point format of 0 to 10 with a record at least as long as the format needs,
// a point data offset past the header and within the file, finite non-zero scales, offsets
// that keep every coordinate finite, and a file long enough for all the points. False with
// the message that says what is wrong otherwise.
bool ParseLasHeader(const unsigned char* bytes, std::size_t size, std::uint64_t fileSize, LasHeader& header,
                    std::string& message);

}  // namespace varnelo
