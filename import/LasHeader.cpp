/*
 * Decodes the start of a LAS file and checks it field by field. ParseLasHeader works on a local
 * header and copies it to the caller's only when every check has passed; each failure sets the
 * message instead. The order of the checks matters: the size test comes before the fixed offsets
 * are read, and later arithmetic relies on the record length and data offset having been accepted.
 */
#include "import/LasHeader.h"

#include <cmath>
#include <cstring>

namespace varnelo {

namespace {

std::uint64_t LoadLittleEndian(const unsigned char* p, int bytes) {
  std::uint64_t value = 0;
  // Starting from the last byte makes the result independent of the host's byte order: E3 00 gives
  // 0x00E3, which is 227.
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

double LoadDouble(const unsigned char* p) {
  const std::uint64_t bits = LoadLittleEndian(p, 8);
  double value;
  // Copying the bits avoids an aliasing violation; it takes double to be a 64-bit IEEE 754 value,
  // as in the file.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

// Gives 0 for a format outside the table.
std::uint32_t LasMinimumRecordLength(int pointFormat) {
  static constexpr std::uint32_t kLengths[kLasMaxPointFormat + 1] = {20, 28, 26, 34, 57, 63,
                                                                     30, 36, 38, 59, 67};
  return pointFormat >= 0 && pointFormat <= kLasMaxPointFormat ? kLengths[pointFormat] : 0;
}

bool ParseLasHeader(const unsigned char* bytes, std::size_t size, std::uint64_t fileSize, LasHeader& header,
                    std::string& message) {
  if (size < 4 || std::memcmp(bytes, "LASF", 4) != 0) {
    message = "Not a LAS file: it does not begin with \"LASF\"";
    return false;
  }
  if (size < kLasMinimumHeaderSize) {
    message = "LAS file too short: it ends inside its header (" + std::to_string(size) + " bytes)";
    return false;
  }
  // LASzip marks its files by setting bit 7 (older versions bit 6) of the point format.
  const int formatByte = bytes[104];
  // Tested before the format's range, since either bit makes the byte 64 or more and the file
  // would be refused with the less helpful message about formats.
  if ((formatByte & 0xC0) != 0) {
    message = kLazNotSupportedText;
    return false;
  }
  LasHeader h;
  h.versionMajor = bytes[24];
  h.versionMinor = bytes[25];
  if (h.versionMajor != 1 || h.versionMinor > 4) {
    message = "LAS version " + std::to_string(h.versionMajor) + "." + std::to_string(h.versionMinor) +
              " is not supported (1.0 to 1.4)";
    return false;
  }
  h.headerSize = static_cast<std::uint32_t>(LoadLittleEndian(bytes + 94, 2));
  if (h.headerSize < kLasMinimumHeaderSize) {
    message = "LAS header size " + std::to_string(h.headerSize) + " is too small (at least " +
              std::to_string(kLasMinimumHeaderSize) + " bytes)";
    return false;
  }
  h.pointFormat = formatByte;
  if (h.pointFormat > kLasMaxPointFormat) {
    message = "LAS point data format " + std::to_string(h.pointFormat) + " is not supported (0 to 10)";
    return false;
  }
  h.recordLength = static_cast<std::uint32_t>(LoadLittleEndian(bytes + 105, 2));
  const std::uint32_t minimum = LasMinimumRecordLength(h.pointFormat);
  // The minimum is at least 20, so a length that passes is never 0 and can be divided by below.
  if (h.recordLength < minimum) {
    message = "LAS point record length " + std::to_string(h.recordLength) +
              " is shorter than point data format " + std::to_string(h.pointFormat) + " needs (" +
              std::to_string(minimum) + " bytes)";
    return false;
  }
  h.pointDataOffset = LoadLittleEndian(bytes + 96, 4);
  if (h.pointDataOffset < h.headerSize) {
    message = "LAS offset to point data " + std::to_string(h.pointDataOffset) + " lies inside the header (" +
              std::to_string(h.headerSize) + " bytes)";
    return false;
  }
  // Besides catching a bad offset, this keeps the unsigned subtraction fileSize - pointDataOffset
  // below from wrapping around.
  if (fileSize != 0 && h.pointDataOffset > fileSize) {
    message = "LAS offset to point data " + std::to_string(h.pointDataOffset) +
              " lies beyond the end of the file (" + std::to_string(fileSize) + " bytes)";
    return false;
  }
  h.pointCount = LoadLittleEndian(bytes + 107, 4);
  // 1.4 keeps the count in 64 bits; the legacy field is 0 for formats 6 to 10 and for more
  // than 2^32 - 1 points.
  if (h.versionMinor >= 4 && h.headerSize >= kLasHeaderBytesRead && size >= kLasHeaderBytesRead) {
    // Reached only when both the declared header and the bytes in hand extend to the end of this
    // field. A 0 here leaves the legacy count in force.
    const std::uint64_t count = LoadLittleEndian(bytes + 247, 8);
    if (count != 0) h.pointCount = count;
  }
  double largest[3];
  for (int axis = 0; axis < 3; ++axis) {
    h.scale[axis] = LoadDouble(bytes + 131 + 8 * axis);
    h.offset[axis] = LoadDouble(bytes + 155 + 8 * axis);
    // A signed 32-bit coordinate is at most 2^31 in magnitude, so this bounds |raw * scale +
    // offset|. Scale 0.01 and offset 500000 give 21474836.48 + 500000 = 21974836.48. An infinite
    // or NaN offset shows up here too.
    largest[axis] = 2147483648.0 * std::fabs(h.scale[axis]) + std::fabs(h.offset[axis]);
  }
  for (int axis = 0; axis < 3; ++axis) {
    const char name = static_cast<char>('X' + axis);
    if (!std::isfinite(h.scale[axis]) || h.scale[axis] == 0.0) {
      message = std::string("LAS ") + name + " scale factor must be a finite number other than 0";
      return false;
    }
    if (!std::isfinite(largest[axis])) {
      message = std::string("LAS ") + name + " scale factor and offset put coordinates out of range";
      return false;
    }
  }
  if (fileSize != 0) {
    // Whole records only: 1000 bytes of point data at 34 bytes each hold 29 points, and the 14
    // bytes left over do not count.
    const std::uint64_t held = (fileSize - h.pointDataOffset) / h.recordLength;
    if (held < h.pointCount) {
      message = "LAS file is truncated: its header gives " + std::to_string(h.pointCount) +
                " points, the file holds " + std::to_string(held);
      return false;
    }
  }
  header = h;
  return true;
}

}  // namespace varnelo
