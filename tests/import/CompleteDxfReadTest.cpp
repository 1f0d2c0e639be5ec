// Reading the file: group code / value pairs through buffers of any size, numbers, the
// errors that stop a read (with the line at fault, nothing loaded), progress and cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "import/CompleteDxfPairs.h"
#include "tests/common/ProgressRecorder.h"
#include "tests/import/CompleteDxfDrawing.h"

namespace varnelo::testing {
namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

Pairs ReadPairs(const std::string& path, std::size_t bufferSize) {
  DxfPairReader reader(path, bufferSize);
  EXPECT_TRUE(reader.IsOpen());
  Pairs pairs;
  while (reader.Next()) pairs.emplace_back(reader.Code(), std::string(reader.Value()));
  EXPECT_FALSE(reader.Failed()) << reader.Message();
  return pairs;
}

// Every buffer size reads the same pairs: lines that run into the buffer's end, a value
// longer than the buffer, CR LF, a byte order mark, blanks around both lines, a last line
// without its line end.
TEST(CompleteDxfRead, PairsThroughBuffersOfAnySize) {
  const std::string longName(300, 'L');
  const std::string text = "\xEF\xBB\xBF  0\r\nSECTION\r\n  2\r\nENTITIES\n\t8 \n  " + longName +
                           " \r\n 10\n-1.25e+3\n999\n a comment with  blanks \n-5\n\n0\nEOF";
  const Pairs expected = {
      {0, "SECTION"}, {2, "ENTITIES"}, {8, longName}, {10, "-1.25e+3"}, {999, "a comment with  blanks"},
      {-5, ""},       {0, "EOF"}};
  ScratchFolder folder;
  const std::string path = folder.Write("pairs.dxf", text);
  for (const std::size_t size : {std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{13},
                                 std::size_t{64}, DxfPairReader::kDefaultBufferSize}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(ReadPairs(path, size), expected);
  }
  // A code line at the very end without its value ends the data like the end itself.
  EXPECT_EQ(ReadPairs(folder.Write("cut.dxf", "0\nEOF\n0\n"), 7), (Pairs{{0, "EOF"}}));
}

TEST(CompleteDxfRead, Numbers) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"500000.125", true, 500000.125},
      {"-0.1", true, -0.1},
      {"+3", true, 3},
      {".5", true, 0.5},
      {"5.", true, 5},
      {"1.5E+02", true, 150},
      {"2e-3", true, 0.002},
      {"123456789012345678.25", true, 123456789012345678.25},  // beyond the quick road's 15 digits
      {"0.1000000000000000055511151231257827", true, 0.1},
      {"1e-400", true, 0},  // below the range: zero
      {"1,5", false, 0},
      {"1.5.2", false, 0},
      {"e5", false, 0},
      {"1e", false, 0},
      {"1e+", false, 0},
      {"-", false, 0},
      {"", false, 0},
      {"0x10", false, 0},
      {"nan", false, 0},
      {"inf", false, 0},
      {"1e999", false, 0},  // beyond the range of a double
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DxfPairReader reader(folder.Write("n.dxf", std::string("10\n") + c.text + "\n"));
    ASSERT_TRUE(reader.Next());
    double value = -1;
    EXPECT_EQ(reader.Number(value), c.ok) << reader.Message();
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(reader.Failed(), !c.ok);
  }
}

// A drawing that cannot be read whole loads nothing: the message names the line at fault and
// what was given stays as it was. Groups of kinds that are passed over are not read at all.
TEST(CompleteDxfRead, ErrorsLoadNothing) {
  const std::string start = "0\nSECTION\n2\nENTITIES\n";  // lines 1 to 4
  const std::string end = "0\nENDSEC\n0\nEOF\n";
  struct Case {
    const char* name;
    std::string text;
    std::string message;  // empty: the read succeeds
  };
  const Case cases[] = {
      {"decimal comma", start + "0\nPOINT\n10\n1,5\n20\n2\n" + end,
       "line 8: \"1,5\" is not a number (group 10)"},
      {"elevation that is no number", start + "0\nLWPOLYLINE\n8\nA\n38\nabc\n" + end,
       "line 10: \"abc\" is not a number (group 38)"},
      {"number beyond the range", start + "0\nLINE\n11\n1e999\n" + end,
       "line 8: \"1e999\" is beyond the range of numbers (group 11)"},
      {"flags that are no integer", start + "0\nPOLYLINE\n70\n1.5\n" + end,
       "line 8: \"1.5\" is not an integer (group 70)"},
      {"vertex of a polyline", start + "0\nPOLYLINE\n70\n8\n0\nVERTEX\n30\n--1\n" + end,
       "line 12: \"--1\" is not a number (group 30)"},
      {"INSERT scale in a block",
       "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nINSERT\n2\nC\n41\n2x\n0\nENDBLK\n0\nENDSEC\n" + start + end,
       "line 14: \"2x\" is not a number (group 41)"},
      {"a line lost: a value read as a code", start + "0\nPOINT\n10\n20\n2.5\n" + end,
       "line 9: \"2.5\" is not a group code: not a DXF drawing, or one cut or shifted by a line"},
      {"a group code with a long text", start + "Some " + std::string(60, 'x') + "\n",
       "line 5: \"Some " + std::string(35, 'x') +
           "...\" is not a group code: not a DXF drawing, or one cut or shifted by a line"},
      {"binary DXF", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION", 31),
       "This is a binary DXF file: only ASCII DXF is read (save the drawing as ASCII DXF)"},
      {"bad numbers where nothing is read",
       "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n1,0\n0\nENDSEC\n" + start +
           "0\nCIRCLE\n40\nfive\n0\nTEXT\n10\n?\n" + end,
       ""},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportedData data;
    data.points.push_back(std::make_unique<Point25D>(Point25D{7, 7, 7}));
    const ImportOutcome outcome = ReadCompleteDxf(folder.Write("bad.dxf", c.text), data);
    EXPECT_EQ(outcome.ok, c.message.empty());
    EXPECT_EQ(outcome.message, c.message);
    // A failed read leaves the given data; a successful one replaces it.
    EXPECT_EQ(data.points.size(), c.message.empty() ? 0u : 1u);
  }
}

TEST(CompleteDxfRead, FileThatCannotBeOpened) {
  ScratchFolder folder;
  for (const std::string& path : {folder / "missing.dxf", folder.Path().string()}) {
    SCOPED_TRACE(path);
    ImportedData data;
    data.points.push_back(std::make_unique<Point25D>(Point25D{7, 7, 7}));
    const ImportOutcome outcome = ReadCompleteDxf(path, data);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, "Can't open file");
    EXPECT_EQ(data.points.size(), 1u);
  }
}

// Points enough for a few read buffers.
std::string ManyPoints(int count) {
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < count; ++i) text += "0\nPOINT\n8\nP\n10\n" + std::to_string(i) + "\n20\n2.5\n30\n3.5\n";
  return text + "0\nENDSEC\n0\nEOF\n";
}

TEST(CompleteDxfRead, ProgressReportsBytesReadToTheEnd) {
  ScratchFolder folder;
  const std::string path = folder.Write("many.dxf", ManyPoints(80000));
  RecordedJob job;
  ImportedData data;
  ASSERT_TRUE(ReadCompleteDxf(path, data, job.Whole()).ok);
  EXPECT_EQ(data.points.size(), 80000u);
  EXPECT_TRUE(job.StartedOnce());
  ASSERT_GE(job.bar.positions.size(), 3u);  // the file is larger than two read buffers
  EXPECT_TRUE(std::is_sorted(job.bar.positions.begin(), job.bar.positions.end()));
  EXPECT_LT(job.bar.positions.front(), FileProgress::kSteps);
  EXPECT_EQ(job.bar.positions.back(), FileProgress::kSteps);
}

TEST(CompleteDxfRead, CancelledReadLoadsNothing) {
  ScratchFolder folder;
  const std::string path = folder.Write("many.dxf", ManyPoints(80000));
  CancellingRecorder bar(3);  // asks to cancel at the first report
  FileProgress job(bar, "Loading");
  ImportedData data;
  data.points.push_back(std::make_unique<Point25D>(Point25D{7, 7, 7}));
  const ImportOutcome outcome = ReadCompleteDxf(path, data, {&job});
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.message, "Cancelled");
  EXPECT_EQ(data.points.size(), 1u);
}

}  // namespace
}  // namespace varnelo::testing
