/*
 * Checks the LAS reader against files built in memory. The writers below fill packed header and
 * record structs and append their bytes to a string; a scratch folder puts that string on disk,
 * and ReadLasFile fills an ImportedData from it. The result is compared with coordinates worked
 * out apart from the reader, as raw integer times scale plus offset, and with the counts per
 * class. Damaged files start from a good one and overwrite single fields by byte offset, so those
 * offsets depend on the struct layouts. Every read starts with an ImportedData of its own, so
 * nothing carries over.
 */
#include "import/LasReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "import/ReadCancelled.h"
#include "tests/common/ProgressRecorder.h"
#include "tests/common/ScratchFolder.h"

namespace varnelo {
namespace {

static_assert(std::endian::native == std::endian::little, "the test's LAS writer packs structs as they lie");

// The test's own LAS writer: the public header blocks and two point records as packed structs
// laid out field by field after the published format, independent of the reader's offsets.
#pragma pack(push, 1)
struct Las12Header {
  char signature[4] = {'L', 'A', 'S', 'F'};
  std::uint16_t fileSourceId = 0;
  std::uint16_t globalEncoding = 0;
  std::uint8_t guid[16] = {};
  std::uint8_t versionMajor = 1;
  std::uint8_t versionMinor = 2;
  char systemId[32] = {};
  char software[32] = {};
  std::uint16_t creationDay = 1;
  std::uint16_t creationYear = 2024;
  std::uint16_t headerSize = 227;
  // Equals the header size as long as the points follow directly. A writer that puts anything in
  // between has to raise it, as Las12Format1 does.
  std::uint32_t pointDataOffset = 227;
  std::uint32_t vlrCount = 0;
  std::uint8_t pointFormat = 1;
  std::uint16_t recordLength = 28;
  // The 32-bit count at byte 107. Las14Format6 leaves it 0 and fills pointCount instead.
  std::uint32_t legacyPointCount = 0;
  std::uint32_t legacyByReturn[5] = {};
  double scale[3] = {0.01, 0.01, 0.01};
  double offset[3] = {500000.0, 5000000.0, 0.0};
  // Stays 0 even though the points lie elsewhere, so the good files also show that a wrong
  // bounding box does not fail the read.
  double maxX = 0, minX = 0, maxY = 0, minY = 0, maxZ = 0, minZ = 0;
};
// Keeps the 1.2 block unchanged and adds 148 bytes behind it. The 64-bit pointCount lies at byte
// 227 + 8 + 8 + 4 = 247, the offset that BadFilesFailWithOneClearMessage overwrites.
struct Las14Header {
  Las12Header base;
  std::uint64_t waveformStart = 0;
  std::uint64_t evlrStart = 0;
  std::uint32_t evlrCount = 0;
  std::uint64_t pointCount = 0;
  std::uint64_t byReturn[15] = {};
};
struct VlrHeader {
  std::uint16_t reserved = 0;
  char userId[16] = {'t', 'e', 's', 't'};
  std::uint16_t recordId = 1;
  // Counts only the bytes after this 54-byte header, not the header itself.
  std::uint16_t lengthAfterHeader = 0;
  char description[32] = {};
};
struct Format1Record {
  // The coordinates have no default. Records are started as {p.x, p.y, p.z}, which leaves the
  // members below at their defaults, so the three must stay first.
  std::int32_t x, y, z;
  std::uint16_t intensity = 0;
  std::uint8_t returnBits = 0x09;   // return 1 of 1
  std::uint8_t classification = 0;  // class in bits 0-4, synthetic 5, key point 6, withheld 7
  std::int8_t scanAngle = 0;
  std::uint8_t userData = 0;
  std::uint16_t pointSourceId = 0;
  double gpsTime = 0;
};
// Departs from format 1 at byte 15: the flags have that byte to themselves, the class moves to
// byte 16 and the scan angle takes two bytes, which makes 30 bytes in all.
struct Format6Record {
  std::int32_t x, y, z;
  std::uint16_t intensity = 0;
  std::uint8_t returnBits = 0x11;
  std::uint8_t classificationFlags = 0;  // synthetic 0, key point 1, withheld 2, overlap 3, channel, ...
  std::uint8_t classification = 0;
  std::uint8_t userData = 0;
  std::int16_t scanAngle = 0;
  std::uint16_t pointSourceId = 0;
  double gpsTime = 0;
};
#pragma pack(pop)
// Guards the packing. Without it the double in Format6Record would move from byte 22 to 24 and the
// record would grow to 32 bytes, shifting what follows in the file.
static_assert(sizeof(Las12Header) == 227 && sizeof(Las14Header) == 375 && sizeof(VlrHeader) == 54);
static_assert(sizeof(Format1Record) == 28 && sizeof(Format6Record) == 30);

// Copies the object's memory as it lies, so T has to be trivially copyable and packed; padding
// would land in the file as extra bytes.
template <typename T>
void Append(std::string& bytes, const T& value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Holds the integers stored in the file, before scale and offset: with 0.01 and 500000 an x of
// 12345 stands for 500123.45. The lowest 32-bit value is written as -2147483647 - 1 below because
// 2147483648 by itself does not fit an int.
struct TestPoint {
  std::int32_t x, y, z;
  int classification;
  bool withheld = false;
};

// Survey points at UTM coordinates: classes 1 (unclassified), 2 (ground), 9 (water), a
// withheld ground point, and coordinates at both ends of the 32-bit range.
const std::vector<TestPoint> kSurvey = {
    {12345, -6789, 10250, 2},
    {0, 0, 0, 1},
    {2147483647, -2147483647 - 1, -5, 2, true},
    {-250000, 99999, 31415, 9},
    {2147483647, -2147483647 - 1, 123456, 2},
};

// A 1.2 file of format 1 records, `extra` bytes after each (filled so that a reader that
// steps by the format's own length reads garbage) and a VLR before the points.
std::string Las12Format1(const std::vector<TestPoint>& points, std::uint16_t extra = 0) {
  Las12Header header;
  header.vlrCount = 1;
  // 227 + 54 + 6 = 287. A reader that began at the end of the header instead of at this offset
  // would take the VLR for points.
  header.pointDataOffset = sizeof(Las12Header) + sizeof(VlrHeader) + 6;
  // The stated length covers the extra bytes, so with extra = 7 the records are 35 bytes apart
  // though format 1 defines only 28.
  header.recordLength = static_cast<std::uint16_t>(sizeof(Format1Record) + extra);
  header.legacyPointCount = static_cast<std::uint32_t>(points.size());
  std::string bytes;
  Append(bytes, header);
  VlrHeader vlr;
  vlr.lengthAfterHeader = 6;
  Append(bytes, vlr);
  bytes.append("VLRVLR");
  for (const TestPoint& p : points) {
    // Class and flags share one byte: a ground point is stored as 0x62, a withheld one as 0xE2,
    // and both have to be read as class 2.
    Format1Record record{p.x, p.y, p.z};
    // Synthetic and key point set on every point: only the low five bits are the class.
    record.classification = static_cast<std::uint8_t>(p.classification | 0x60 | (p.withheld ? 0x80 : 0));
    Append(bytes, record);
    bytes.append(extra, '\xFF');
  }
  return bytes;
}

// A 1.4 file of format 6 records: the legacy count 0, the count in 64 bits.
std::string Las14Format6(const std::vector<TestPoint>& points, std::uint16_t extra = 0) {
  Las14Header header;
  header.base.versionMinor = 4;
  header.base.headerSize = sizeof(Las14Header);
  header.base.pointDataOffset = sizeof(Las14Header);
  header.base.pointFormat = 6;
  header.base.recordLength = static_cast<std::uint16_t>(sizeof(Format6Record) + extra);
  // Z gets a scale and offset unlike those of X and Y, so mixing up the axes shows: a raw 10250
  // becomes 10250 * 0.001 - 100 = -89.75.
  header.base.scale[2] = 0.001;
  header.base.offset[2] = -100.0;
  header.pointCount = points.size();
  std::string bytes;
  Append(bytes, header);
  for (const TestPoint& p : points) {
    // The flag byte is 0x0B for a kept point and 0x0F for a withheld one. The class has the next
    // byte whole, so values above 31 survive.
    Format6Record record{p.x, p.y, p.z};
    // Synthetic, key point and overlap set on every point: only bit 2 withholds.
    record.classificationFlags = static_cast<std::uint8_t>(0x0B | (p.withheld ? 0x04 : 0));
    record.classification = static_cast<std::uint8_t>(p.classification);
    Append(bytes, record);
    bytes.append(extra, '\xFF');
  }
  return bytes;
}

// The points of kSurvey a reader keeps, by the scale and offset of the writer's header.
std::vector<Point25D> Expected(const std::vector<TestPoint>& points, const double scale[3],
                               const double offset[3], std::vector<int> classes = {}) {
  // Filled in the order of the input, since ExpectPoints compares by index.
  std::vector<Point25D> kept;
  for (const TestPoint& p : points) {
    if (p.withheld) continue;
    // An empty class list means no filter, the same meaning ReadLasFile gives it.
    if (!classes.empty() && std::find(classes.begin(), classes.end(), p.classification) == classes.end())
      continue;
    kept.push_back({p.x * scale[0] + offset[0], p.y * scale[1] + offset[1], p.z * scale[2] + offset[2]});
  }
  return kept;
}

// The size check is an ASSERT because the loop indexes both lists. It ends only this helper; the
// calling test goes on. The coordinates may differ by a few units in the last place.
void ExpectPoints(const PointList& points, const std::vector<Point25D>& expected) {
  ASSERT_EQ(points.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_DOUBLE_EQ(points[i]->x, expected[i].x) << "point " << i;
    EXPECT_DOUBLE_EQ(points[i]->y, expected[i].y) << "point " << i;
    EXPECT_DOUBLE_EQ(points[i]->z, expected[i].z) << "point " << i;
  }
}

TEST(LasReaderTest, ReadsBothLayoutsWithClassesExtraBytesAndWithheldPoints) {
  testing::ScratchFolder folder;
  struct Case {
    const char* name;
    std::string bytes;
    double scale[3];
    double offset[3];
  };
  // Scale and offset repeat by hand what the two writers put into their headers, so a change there
  // has to be made here too.
  const Case cases[] = {
      {"1.2 format 1", Las12Format1(kSurvey), {0.01, 0.01, 0.01}, {500000.0, 5000000.0, 0.0}},
      {"1.2 format 1, extra bytes", Las12Format1(kSurvey, 7), {0.01, 0.01, 0.01}, {500000.0, 5000000.0, 0.0}},
      {"1.4 format 6", Las14Format6(kSurvey), {0.01, 0.01, 0.001}, {500000.0, 5000000.0, -100.0}},
      {"1.4 format 6, extra bytes",
       Las14Format6(kSurvey, 3),
       {0.01, 0.01, 0.001},
       {500000.0, 5000000.0, -100.0}},
  };
  // Class 2 occurs three times in kSurvey but counts twice, because its withheld point is left out
  // of the report as well as of the points.
  const std::map<int, std::uint64_t> counts = {{1, 1}, {2, 2}, {9, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportedData data;
    const ImportOutcome outcome = ReadLasFile(folder.Write("cloud.las", c.bytes), {}, data);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    ExpectPoints(data.points, Expected(kSurvey, c.scale, c.offset));
    EXPECT_EQ(data.report.classes, counts);
    EXPECT_TRUE(data.report.badLines.empty());
  }
  // A point at the UTM offsets lands there exactly.
  ImportedData data;
  // Index 1 is the survey point with raw coordinates 0, 0, 0. Zero times the scale adds nothing to
  // the offset, so exact equality can be asked for here.
  ASSERT_TRUE(ReadLasFile(folder.Write("cloud.las", Las12Format1(kSurvey)), {}, data).ok);
  EXPECT_EQ(data.points[1]->x, 500000.0);
  EXPECT_EQ(data.points[1]->y, 5000000.0);
}

TEST(LasReaderTest, ClassesKeepTheirPointsAndTheReportCountsAll) {
  testing::ScratchFolder folder;
  // Classes above 31 exist only in formats 6 to 10, where the class has a byte of its own.
  std::vector<TestPoint> points = kSurvey;
  points.push_back({7, 8, 9, 64});
  // 255 is the largest class a byte holds. Being withheld, it may appear neither among the points
  // nor in the counts.
  points.push_back({7, 8, 9, 255, true});
  const std::string path = folder.Write("cloud.las", Las14Format6(points));
  const double scale[3] = {0.01, 0.01, 0.001};
  const double offset[3] = {500000.0, 5000000.0, -100.0};
  // One map serves every filter: the counts cover the points that are not withheld, whether or not
  // the filter keeps them.
  const std::map<int, std::uint64_t> counts = {{1, 1}, {2, 2}, {9, 1}, {64, 1}};
  // {3} names a class that no point has and must give a successful read without points. 300 and -1
  // do not fit the class byte, so the last filter must give the same points as {2}.
  const std::vector<std::vector<int>> filters = {{}, {2}, {2, 9}, {64}, {3}, {2, 300, -1}};
  for (const auto& classes : filters) {
    SCOPED_TRACE(::testing::PrintToString(classes));
    ImportedData data;
    ASSERT_TRUE(ReadLasFile(path, classes, data).ok);
    ExpectPoints(data.points, Expected(points, scale, offset, classes));
    EXPECT_EQ(data.report.classes, counts);
  }
}

// A file of one record of `format` at its minimum length (or `length`): the class at the
// byte the format keeps it in.
std::string OneRecordFile(int format, int versionMinor, std::uint16_t length, int classification,
                          bool withheld) {
  // The 227-byte header is used for version 1.4 too, so here even formats 6 to 10 give their count
  // in the 32-bit field.
  Las12Header header;
  header.versionMinor = static_cast<std::uint8_t>(versionMinor);
  header.pointFormat = static_cast<std::uint8_t>(format);
  header.recordLength = length;
  header.legacyPointCount = 1;
  std::string bytes;
  Append(bytes, header);
  // Zeros stand in for the fields the test does not look at. Bytes up to index 16 are written
  // below, so length must be at least 17; the shortest one used is 19.
  std::string record(length, '\0');
  const std::int32_t xyz[3] = {100, -200, 300};
  std::memcpy(record.data(), xyz, sizeof xyz);
  if (format <= 5) {
    record[15] = static_cast<char>(classification | (withheld ? 0x80 : 0));
  } else {
    record[15] = static_cast<char>(withheld ? 0x04 : 0);
    record[16] = static_cast<char>(classification);
  }
  return bytes + record;
}

TEST(LasReaderTest, EveryPointFormatAtItsShortestRecord) {
  testing::ScratchFolder folder;
  // Both arrays are indexed by point format: format 3 has 34 bytes and goes into a file of version
  // 1.2.
  const std::uint16_t shortest[] = {20, 28, 26, 34, 57, 63, 30, 36, 38, 59, 67};
  const int version[] = {0, 0, 2, 2, 3, 3, 4, 4, 4, 4, 4};
  for (int format = 0; format <= 10; ++format) {
    SCOPED_TRACE("format " + std::to_string(format));
    const std::uint16_t length = shortest[format];
    // 17 fits the five class bits of formats 0 to 5, which end at 31. 200 needs the full byte of
    // the later formats and would come out wrong if it were masked to five bits.
    const int classification = format <= 5 ? 17 : 200;
    ImportedData data;
    ImportOutcome outcome = ReadLasFile(
        folder.Write("f.las", OneRecordFile(format, version[format], length, classification, false)), {},
        data);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    ASSERT_EQ(data.points.size(), 1u);
    // 100 * 0.01 + 500000 = 500001; Y and Z follow in the same way from -200 and 300.
    EXPECT_DOUBLE_EQ(data.points[0]->x, 500001.0);
    EXPECT_DOUBLE_EQ(data.points[0]->y, 4999998.0);
    EXPECT_DOUBLE_EQ(data.points[0]->z, 3.0);
    EXPECT_EQ(data.report.classes, (std::map<int, std::uint64_t>{{classification, 1}}));

    ImportedData withheld;
    ASSERT_TRUE(ReadLasFile(folder.Write("f.las", OneRecordFile(format, version[format], length,
                                                                classification, true)),
                            {}, withheld)
                    .ok);
    EXPECT_TRUE(withheld.points.empty());
    EXPECT_TRUE(withheld.report.classes.empty());

    // The header field and the record both lose one byte, so the file is complete and only its
    // record length is wrong. Format 0 has to be refused with "record length 19" in the message.
    ImportedData tooShort;
    outcome = ReadLasFile(
        folder.Write("f.las", OneRecordFile(format, version[format], static_cast<std::uint16_t>(length - 1),
                                            classification, false)),
        {}, tooShort);
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.message.find("record length " + std::to_string(length - 1)), std::string::npos)
        << outcome.message;
  }
}

TEST(LasReaderTest, BadFilesFailWithOneClearMessage) {
  testing::ScratchFolder folder;
  const std::string good = Las12Format1(kSurvey);
  const std::string good14 = Las14Format6(kSurvey);
  // The three helpers take the string by value, so good and good14 stay intact and calls can be
  // nested to change a two-byte field, low byte first.
  auto withByte = [](std::string bytes, std::size_t at, char value) {
    bytes[at] = value;
    return bytes;
  };
  auto withU32 = [](std::string bytes, std::size_t at, std::uint32_t value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
    return bytes;
  };
  auto withDouble = [](std::string bytes, std::size_t at, double value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
    return bytes;
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;  // a part of the message
  };
  // The offsets are those of the packed structs: 24 and 25 version, 94 header size, 96 point
  // offset, 104 format, 105 record length, 107 count, 131 and 139 X and Y scale, 171 Z offset. The
  // good 1.2 file has 287 + 5 * 28 = 427 bytes; one byte less leaves room for four whole records.
  // A scale of 1e300 is finite, but times 2147483647 it exceeds the range of a double.
  const Case cases[] = {
      {"bad signature", withByte(good, 3, 'X'), "\"LASF\""},
      {"a drawing", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n", "\"LASF\""},
      {"empty file", "", "\"LASF\""},
      {"header cut short", good.substr(0, 200), "ends inside its header"},
      {"LAZ bit 7", withByte(good, 104, static_cast<char>(0x81)), "LAZ (compressed LAS) is not supported"},
      {"LAZ bit 6", withByte(good14, 104, static_cast<char>(0x46)), "decompress it first"},
      {"point format 11", withByte(good, 104, 11), "point data format 11 is not supported"},
      {"version 2.0", withByte(withByte(good, 24, 2), 25, 0), "version 2.0 is not supported"},
      {"version 1.5", withByte(good, 25, 5), "version 1.5"},
      {"header size too small", withByte(withByte(good, 94, 100), 95, 0), "header size 100"},
      {"record length below format 1", withByte(withByte(good, 105, 27), 106, 0), "record length 27"},
      {"point offset inside the header", withU32(good, 96, 100), "inside the header"},
      {"point offset beyond the file", withU32(good, 96, 1u << 30), "beyond the end of the file"},
      {"last point cut short", good.substr(0, good.size() - 1),
       "truncated: its header gives 5 points, the file holds 4"},
      {"more points than the file holds", withU32(good, 107, 1000000), "gives 1000000 points"},
      {"1.4 count beyond the file", withU32(good14, 247, 6), "gives 6 points, the file holds 5"},
      {"zero scale", withDouble(good, 139, 0.0), "Y scale factor"},
      {"infinite offset", withDouble(good, 171, 1e308 * 10), "Z scale factor and offset"},
      {"huge scale", withDouble(good, 131, 1e300), "X scale factor and offset put coordinates out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportedData data;
    const ImportOutcome outcome = ReadLasFile(folder.Write("bad.las", c.bytes), {}, data);
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.message.find(c.message), std::string::npos) << outcome.message;
  }
  ImportedData data;
  EXPECT_FALSE(ReadLasFile(folder / "missing.las", {}, data).ok);
}

TEST(LasReaderTest, LazGivesTheSameMessageByExtensionAndByHeader) {
  testing::ScratchFolder folder;
  ImportedData data;
  const ImportOutcome byHeader = ReadLasFile(folder.Write("c.las",
                                                          [] {
                                                            std::string bytes = Las12Format1(kSurvey);
                                                            // Bit 7 set over format 3. The rest of the file
                                                            // stays valid, so this byte alone causes the
                                                            // refusal.
                                                            bytes[104] = static_cast<char>(0x83);
                                                            return bytes;
                                                          }()),
                                             {}, data);
  const ImportOutcome byName = LazNotSupported();
  EXPECT_FALSE(byName.ok);
  EXPECT_EQ(byName.message, byHeader.message);
  EXPECT_NE(byName.message.find("LAZ"), std::string::npos);
  EXPECT_NE(byName.message.find("decompress"), std::string::npos);
}

TEST(LasReaderTest, NoPointsIsAnEmptyCloud) {
  testing::ScratchFolder folder;
  // Without points the data offset equals the file size, 287 bytes for the first file and 375 for
  // the second. That must not count as an offset beyond the end.
  for (const std::string& bytes : {Las12Format1({}), Las14Format6({})}) {
    ImportedData data;
    const ImportOutcome outcome = ReadLasFile(folder.Write("none.las", bytes), {}, data);
    EXPECT_TRUE(outcome.ok) << outcome.message;
    EXPECT_TRUE(data.points.empty());
    EXPECT_TRUE(data.report.classes.empty());
  }
}

// Many points through a buffer of a few records: every buffer boundary, the bar to its end,
// and a cancel that stops the read.
TEST(LasReaderTest, ReadsInBuffersWithProgressAndStopsWhenCancelled) {
  testing::ScratchFolder folder;
  std::vector<TestPoint> points;
  // Every seventh point is withheld, 143 of the 1000, so gaps in the kept points fall at changing
  // places within the buffers.
  for (int i = 0; i < 1000; ++i) points.push_back({i, -i, i * 3, i % 4, i % 7 == 0});
  const std::string path = folder.Write("many.las", Las12Format1(points, 5));
  const double scale[3] = {0.01, 0.01, 0.01};
  const double offset[3] = {500000.0, 5000000.0, 0.0};

  testing::RecordedJob job;
  ImportedData data;
  // Records are 28 + 5 = 33 bytes. A buffer of 109 bytes holds three of them and 10 bytes over, so
  // its size is no multiple of the record length.
  ASSERT_TRUE(ReadLasFile(path, {}, data, job.Whole(), 3 * 33 + 10).ok);
  ExpectPoints(data.points, Expected(points, scale, offset));
  EXPECT_TRUE(job.StartedOnce());
  // Three records at a time make 334 reads for 1000 points, so a bar that moves with each buffer
  // passes 300 positions.
  ASSERT_GT(job.bar.positions.size(), 300u);
  EXPECT_TRUE(std::is_sorted(job.bar.positions.begin(), job.bar.positions.end()));
  EXPECT_EQ(job.bar.positions.back(), FileProgress::kSteps);

  testing::CancellingRecorder cancelling(10);
  FileProgress cancelJob(cancelling, "Loading");
  ImportedData cancelled;
  // Ten records per buffer make 100 reads, which leaves room to cancel well before the end. Points
  // read up to then may remain in the result; only their number is checked.
  const ImportOutcome outcome = ReadLasFile(path, {}, cancelled, {&cancelJob}, 33 * 10);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.message, kReadCancelledText);
  EXPECT_LT(cancelled.points.size(), data.points.size());
}

}  // namespace
}  // namespace varnelo
