/*
 * Checks how a .dxf path becomes an .xyz path, and how points are saved as text, compared byte for
 * byte. Writes are made to fail through a missing folder, a folder at the target, a file size
 * limit and a job cancelled part way, and whatever stood at the target must survive. The files
 * live in a scratch folder, and listing its entries shows up stray temporaries. The last test
 * splits saving into Write and Commit, since new bytes reach the target only with the second.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gridfile/GridFile.h"
#include "tests/common/OutputFileSupport.h"
#include "tests/common/ProgressRecorder.h"

namespace varnelo {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;

TEST(MakeXyzPath, ReplacesTheExtensionOfTheFileName) {
  struct Case {
    const char* dxf;
    const char* xyz;
  };
  // The last dot of the file name starts the extension, even when it is the first character:
  // "dir/.hidden" gives "dir/.xyz", where std::filesystem's replace_extension would give
  // "dir/.hidden.xyz".
  const Case cases[] = {
      {"site.dxf", "site.xyz"},
      {"/data/site.dxf", "/data/site.xyz"},
      {"site.old.dxf", "site.old.xyz"},
      {"SITE.DXF", "SITE.xyz"},
      {"site.", "site.xyz"},
      {"site", "site.xyz"},
      {"old.data/site", "old.data/site.xyz"},  // a dot in a folder name is no extension
      {"/a.b/c.d/site", "/a.b/c.d/site.xyz"},
      {"old.data/site.dxf", "old.data/site.xyz"},
      {".dxf", ".xyz"},
      {"dir/.hidden", "dir/.xyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dxf);
    std::string xyz = "unchanged";
    EXPECT_TRUE(MakeXyzPath(c.dxf, xyz));
    EXPECT_EQ(xyz, c.xyz);
  }
}

TEST(MakeXyzPath, FailsWithoutAFileName) {
  for (const char* dxf : {"", "/", "old.data/", "dir/.", "dir/..", ".."}) {
    SCOPED_TRACE(dxf);
    // A failed call must leave the caller's string alone, so it starts with a text that can be
    // compared.
    std::string xyz = "unchanged";
    EXPECT_FALSE(MakeXyzPath(dxf, xyz));
    EXPECT_EQ(xyz, "unchanged");
  }
}

// The elements of an initializer_list are const and cannot be moved from, so each point is copied
// into one that the list owns.
PointList MakePoints(std::initializer_list<Point25D> points) {
  PointList list;
  for (const Point25D& p : points) list.push_back(std::make_unique<Point25D>(p));
  return list;
}

struct WriteXyzFileTest : ::testing::Test {
  // Must stay declared before path, whose initializer uses it.
  ScratchFolder folder;
  std::string path = folder / "site.xyz";
};

TEST_F(WriteXyzFileTest, GoldenFiles) {
  struct Case {
    const char* name;
    PointList points;
    const char* bytes;
  };
  // Six decimals, rounded: 123456789.1234567 ends in .123457, and -1e-7 becomes -0.000000, keeping
  // its sign. An empty list still gets the header line.
  Case cases[] = {
      {"empty grid", {}, "xyz\r\n"},
      {"mixed signs", MakePoints({{1234.5, -0.25, 0}, {0.5, 500000.0000004, -0.0000004}}),
       "xyz\r\n1234.500000 -0.250000 0.000000\r\n0.500000 500000.000000 -0.000000\r\n"},
      {"rounding", MakePoints({{123456789.1234567, -1e-7, 1e15}}),
       "xyz\r\n123456789.123457 -0.000000 1000000000000000.000000\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as an error, so the check for None proves that success resets it.
    GridFileError error = GridFileError::Open;
    EXPECT_TRUE(WriteXyzFile(path, c.points, &error));
    EXPECT_EQ(error, GridFileError::None);
    EXPECT_EQ(ReadBytes(path), c.bytes);
  }
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"site.xyz"});
}

TEST_F(WriteXyzFileTest, ReplacesAnExistingFileWithoutAsking) {
  // At 46 bytes against the new 33, a file overwritten without being cut short would show its old
  // tail.
  WriteBytes(path, "a much longer old grid file than the new one\r\n");
  EXPECT_TRUE(WriteXyzFile(path, MakePoints({{1, 2, 3}})));
  EXPECT_EQ(ReadBytes(path), "xyz\r\n1.000000 2.000000 3.000000\r\n");
}

TEST_F(WriteXyzFileTest, UnopenableFileWritesNothing) {
  GridFileError error = GridFileError::None;
  EXPECT_FALSE(WriteXyzFile(folder / "missing/site.xyz", MakePoints({{1, 2, 3}}), &error));
  EXPECT_EQ(error, GridFileError::Open);
  std::filesystem::create_directory(path);
  EXPECT_FALSE(WriteXyzFile(path, {}, &error));
  EXPECT_EQ(error, GridFileError::Open);
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"site.xyz"});
}

TEST_F(WriteXyzFileTest, WriteFailureKeepsTheOldFile) {
  WriteBytes(path, "old");
  for (int count : {100, 100000}) {  // failing when finishing, and while writing
    SCOPED_TRACE(count);
    PointList points;
    for (int i = 0; i < count; ++i) points.push_back(std::make_unique<Point25D>(Point25D{1.0 * i, 2.0, 3.0}));
    GridFileError error = GridFileError::None;
    bool written = true;
    {
      // Even 100 points make 5 + 280 + 2610 = 2895 bytes, past the limit. The limit lives only in
      // this block, so the checks run without it.
      testing::FileSizeLimit limit(1024);
      written = WriteXyzFile(path, points, &error);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error, GridFileError::Write);
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"site.xyz"});
  }
}

// A job cancelled at the n-th report of the lines written: the file is dropped there and an
// old one keeps its bytes.
TEST_F(WriteXyzFileTest, ACancelledJobKeepsTheOldFile) {
  PointList points;
  // 10000 is two full steps of 4096 and 1808 lines more, so the third cancel comes when all lines
  // are written but the file is not yet in place.
  for (int i = 0; i < 10000; ++i) points.push_back(std::make_unique<Point25D>(Point25D{1.0 * i, 2.0, 3.0}));
  for (const std::size_t cancelAt : {1u, 2u, 3u}) {  // reports at 4096, 8192 and the last line
    SCOPED_TRACE(cancelAt);
    WriteBytes(path, "old");
    // The job's calls: status, range, then a position and a pump per report.
    testing::CancellingRecorder bar(2 + 2 * cancelAt);
    FileProgress job(bar, "Saving...");
    GridFileError error = GridFileError::None;
    EXPECT_FALSE(WriteXyzFile(path, points, &error, {&job}));
    EXPECT_EQ(error, GridFileError::Cancelled);
    EXPECT_EQ(bar.calls.size(), 2 + 2 * cancelAt) << "no report after the cancel";
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"site.xyz"});
  }
}

// Written in two steps, the file goes in place only at Commit; without it, never.
TEST_F(WriteXyzFileTest, XyzFileGoesInPlaceOnlyAtCommit) {
  const PointList points = MakePoints({{1, 2, 3}});
  WriteBytes(path, "old");
  {
    // Leaving this block destroys the file without a Commit, which must drop the written bytes.
    XyzFile file;
    EXPECT_EQ(file.Write(path, points), GridFileError::None);
    EXPECT_EQ(ReadBytes(path), "old");
  }
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"site.xyz"});
  XyzFile file;
  EXPECT_EQ(file.Write(path, points), GridFileError::None);
  EXPECT_TRUE(file.Commit());
  EXPECT_EQ(ReadBytes(path), "xyz\r\n1.000000 2.000000 3.000000\r\n");
  // After a failed Write there is nothing to put in place, so Commit must report failure too.
  XyzFile unopened;
  EXPECT_EQ(unopened.Write(folder / "missing/site.xyz", points), GridFileError::Open);
  EXPECT_FALSE(unopened.Commit());
}

}  // namespace
}  // namespace varnelo
