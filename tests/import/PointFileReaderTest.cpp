/*
 * Checks the reader of delimited text points and the number conversion beneath it. Most tests
 * write a text to a scratch file, read it through ReadText and compare the points, the rejected
 * lines and, on failure, the message. Two of them compare the reader with itself, across buffer
 * sizes and between plain and quoted fields, so they need no expected values worked out by hand.
 * The last test calls FieldNumber and ScanPlainDecimal directly and takes std::from_chars as the
 * measure. Random input comes from fixed seeds, so runs of one build repeat.
 */
#include "import/PointFileReader.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "import/FieldNumber.h"
#include "import/PointColumns.h"
#include "import/ReadCancelled.h"
#include "support/NumberText.h"
#include "tests/common/ProgressRecorder.h"
#include "tests/common/ScratchFolder.h"

namespace varnelo {
namespace {

// Everything one call gives back, so that a test can look at the outcome, the points and the
// column request together.
struct Read {
  ImportOutcome outcome;
  ImportedData data;
  PointFileColumnsNeeded needed;
};

// Writes under the same file name on each call, so a later call in the same folder replaces the
// earlier text. The small buffer sizes of some tests come in through bufferSize.
Read ReadText(const testing::ScratchFolder& folder, const std::string& text, const std::string& columns = {},
              std::size_t bufferSize = kPointFileBufferSize) {
  Read read;
  read.outcome =
      ReadPointFile(folder.Write("points.txt", text), columns, read.data, {}, &read.needed, bufferSize);
  return read;
}

std::vector<Point25D> Points(const ImportedData& data) {
  std::vector<Point25D> points;
  for (const auto& p : data.points) points.push_back(*p);
  return points;
}

// Compares with plain equality, not a tolerance: a field has to become the very double that the
// literal in the test gives. The size check comes first because the loop indexes both lists.
void ExpectPoints(const ImportedData& data, const std::vector<Point25D>& expected) {
  ASSERT_EQ(data.points.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(data.points[i]->x, expected[i].x) << "point " << i;
    EXPECT_EQ(data.points[i]->y, expected[i].y) << "point " << i;
    EXPECT_EQ(data.points[i]->z, expected[i].z) << "point " << i;
  }
}

// The same points and the same bad lines as the other read.
void ExpectSameRead(const ImportedData& data, const ImportedData& other) {
  // Line numbers of the bad lines are compared, their reasons are not.
  ExpectPoints(data, Points(other));
  ASSERT_EQ(data.report.badLines.size(), other.report.badLines.size());
  for (std::size_t i = 0; i < data.report.badLines.size(); ++i) {
    EXPECT_EQ(data.report.badLines[i].line, other.report.badLines[i].line) << "bad line " << i;
  }
}

TEST(PointFileReaderTest, DelimitersHeadersAndColumnOrders) {
  testing::ScratchFolder folder;
  struct Case {
    const char* name;
    const char* text;
    const char* columns;
    std::vector<Point25D> points;
  };
  // The expected points shared by most cases. Their fractions, .5 and .25, are exact in binary, so
  // other spellings such as +5.000005e5 or .125e2 have to give equal values.
  const std::vector<Point25D> two = {{500000.5, 5000000.25, 12.5}, {500001, 5000002, -3}};
  // In the case with a byte order mark before data, the literal is split after \xBF because a hex
  // escape would swallow the digits that follow. In the PNEZD case a quoted description holds the
  // delimiter itself; in the one with blanks the description breaks into several fields, which
  // does no harm behind the last needed column.
  const Case cases[] = {
      {"blanks", "500000.5 5000000.25 12.5\n500001 5000002 -3\n", "", two},
      {"runs of blanks and tabs", "  500000.5\t \t5000000.25   12.5\t\n500001\t5000002\t-3", "", two},
      {"comma", "500000.5,5000000.25,12.5\n500001,5000002,-3\n", "", two},
      {"comma with blanks", " 500000.5 , 5000000.25 ,12.5\n500001 ,5000002, -3\n", "", two},
      {"semicolon", "500000.5;5000000.25;12.5\n500001;5000002;-3\n", "", two},
      {"quoted numbers", "\"500000.5\",\"5000000.25\",\"12.5\"\n\"500001\",5000002,\"-3\"\n", "", two},
      {"header x y z", "x y z\n500000.5 5000000.25 12.5\n500001 5000002 -3\n", "", two},
      {"header with other columns",
       "Point,Easting,Northing,Elevation,Code\n1,500000.5,5000000.25,12.5,TOP\n"
       "2,500001,5000002,-3,TOE\n",
       "", two},
      {"header in another order", "NORTH\tEAST\tH\n5000000.25\t500000.5\t12.5\n5000002\t500001\t-3\n", "",
       two},
      {"header of single letters", "n;e;z;code\n5000000.25;500000.5;12.5;a\n5000002;500001;-3;b\n", "", two},
      {"quoted header", "\"ID\", \"X\" ,\"Y\",\"elev\"\n1,500000.5,5000000.25,12.5\n2,500001,5000002,-3\n",
       "", two},
      {"header Northing Easting Height",
       "Northing Easting Height\n5000000.25 500000.5 12.5\n5000002 500001 -3\n", "", two},
      {"data delimiter found after the header", "x y z\n500000.5,5000000.25,12.5\n500001,5000002,-3\n", "",
       two},
      {"PNEZD", "1,5000000.25,500000.5,12.5,kerb\n2,5000002,500001,-3,\"ditch, invert\"\n", "PNEZD", two},
      {"PENZD lower case", "1 500000.5 5000000.25 12.5 kerb\n2 500001 5000002 -3\n", "penzd", two},
      {"a column skipped", "a|b 500000.5 5000000.25 12.5\nc 500001 5000002 -3\n", "-XYZ", two},
      {"description holding blanks", "1 5000000.25 500000.5 12.5 top of bank\n2 5000002 500001 -3\n", "PNEZD",
       two},
      {"CR LF", "x,y,z\r\n500000.5,5000000.25,12.5\r\n500001,5000002,-3\r\n", "", two},
      {"byte order mark", "\xEF\xBB\xBFx,y,z\r\n500000.5,5000000.25,12.5\r\n500001,5000002,-3", "", two},
      {"byte order mark before data",
       "\xEF\xBB\xBF"
       "500000.5 5000000.25 12.5\n500001 5000002 -3\n",
       "", two},
      {"comments and blank lines",
       "# site survey\n\n   # x y z\n500000.5 5000000.25 12.5\n\n \t\n#\n500001 "
       "5000002 -3\n# end",
       "", two},
      {"number forms", "+5.000005e5 5000000.25E0 .125e2\n500001. 5000002 -3.0\n", "", two},
      {"empty file", "", "", {}},
      {"comments only", "# nothing\n\n", "", {}},
      {"header only", "x,y,z\n", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Read read = ReadText(folder, c.text, c.columns);
    ASSERT_TRUE(read.outcome.ok) << read.outcome.message;
    ExpectPoints(read.data, c.points);
    // The streamed text reads badLines[0], which is reached only when the expectation fails and
    // the list therefore has an entry.
    EXPECT_TRUE(read.data.report.badLines.empty())
        << read.data.report.badLines[0].line << ": " << read.data.report.badLines[0].reason;
  }
}

TEST(PointFileReaderTest, BadLinesAreCountedWithTheirNumbersAndReasons) {
  testing::ScratchFolder folder;
  struct Case {
    const char* name;
    const char* text;
    const char* columns;
    std::vector<Point25D> points;
    std::vector<BadLine> bad;
  };
  const Case cases[] = {
      {"blanks",
       "# survey\n1 2 3\n1 2\n\n1 a 3\n1 2 3e999\nnan 2 3\n1 2 3 4\n0x1 2 3\n1 2 3.4.5\n7 8 9",
       "",
       {{1, 2, 3}, {1, 2, 3}, {7, 8, 9}},
       {{3, "2 columns, 3 needed"},
        {5, "column 2 is not a number: \"a\""},
        {6, "column 3 is not a number: \"3e999\""},
        {7, "column 1 is not a number: \"nan\""},
        {9, "column 1 is not a number: \"0x1\""},
        {10, "column 3 is not a number: \"3.4.5\""}}},
      {"comma",
       "1,2,3\r\n1,,3\r\n1,2\r\n1;2;3\r\n,,,\r\n",
       "",
       {{1, 2, 3}},
       {{2, "column 2 is not a number: \"\""},
        {3, "2 columns, 3 needed"},
        {4, "column 1 is not a number: \"1;2;3\""},
        {5, "column 1 is not a number: \"\""}}},
      {"an order overrides a header, which is then a bad line",
       "x y z\n1 2 3\n",
       "YXZ",
       {{2, 1, 3}},
       {{1, "column 1 is not a number: \"x\""}}},
      {"long field cut short in the reason",
       "1 2 3\n1 2 abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz\n",
       "",
       {{1, 2, 3}},
       {{2, "column 3 is not a number: \"abcdefghijklmnopqrstuvwxyzabcdefghijklmn...\""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Read read = ReadText(folder, c.text, c.columns);
    // Bad lines do not fail the read: the outcome stays ok and the good lines around them are
    // kept.
    ASSERT_TRUE(read.outcome.ok) << read.outcome.message;
    ExpectPoints(read.data, c.points);
    const auto& bad = read.data.report.badLines;
    // Has to stop here on a mismatch, since the loop indexes c.bad by the size of the other list.
    ASSERT_EQ(bad.size(), c.bad.size());
    for (std::size_t i = 0; i < bad.size(); ++i) {
      EXPECT_EQ(bad[i].line, c.bad[i].line);
      EXPECT_EQ(bad[i].reason, c.bad[i].reason);
    }
  }
}

TEST(PointFileReaderTest, WithoutAnOrderTheReadFailsNamingColumns) {
  testing::ScratchFolder folder;
  struct Case {
    const char* name;
    const char* text;
    const char* columns;
    const char* message;  // a part of the message
    PointFileColumnsNeeded needed;
  };
  // The first four cases lack an order and cannot settle the columns, so they fill needed. The
  // last three give an order that is itself wrong and leave needed at its defaults. EXYZ fails
  // because E and X both stand for X.
  const Case cases[] = {
      {"five columns", "# PNEZD\n\n1 5000000 500000 10 kerb\n", "", "5 columns found on line 3", {5, 3}},
      {"two columns", "1,2\n", "", "2 columns found on line 1", {2, 1}},
      {"header without Z", "Point,Easting,Northing\n1,2,3\n", "", "names no column for Z", {3, 1}},
      {"header without Y", "x z\n1 2\n", "", "names no column for Y", {2, 1}},
      {"order letter unknown", "1 2 3\n", "PNQZ", "--columns PNQZ: 'Q' is not a column letter", {}},
      {"order without Z", "1 2 3\n", "PNE", "--columns PNE: no column for Z", {}},
      {"order with two X", "1 2 3 4\n", "EXYZ", "--columns EXYZ: two columns for X", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Read read = ReadText(folder, c.text, c.columns);
    EXPECT_FALSE(read.outcome.ok);
    // Each message has to name the option that solves the problem, whatever else it says.
    EXPECT_NE(read.outcome.message.find("--columns"), std::string::npos) << read.outcome.message;
    EXPECT_NE(read.outcome.message.find(c.message), std::string::npos) << read.outcome.message;
    EXPECT_EQ(read.needed.columns, c.needed.columns);
    EXPECT_EQ(read.needed.line, c.needed.line);
  }
  // This name is never written to the folder. The call also leaves out the optional arguments.
  ImportedData data;
  EXPECT_FALSE(ReadPointFile(folder / "missing.xyz", "", data).ok);
}

TEST(PointFileReaderTest, ColumnOrders) {
  struct Case {
    const char* order;
    // Positions count from 0, and needed is the highest of the three plus one: PNEZD puts Z at 3,
    // so a line needs four fields and may lack the description.
    std::size_t x, y, z, needed;
  };
  // Lower case works like upper case. A dash skips a column, and dashes after the last coordinate
  // do not raise needed: "--E-N-Z--" has nine letters but needs seven fields.
  const Case cases[] = {
      {"XYZ", 0, 1, 2, 3}, {"PNEZD", 2, 1, 3, 4},     {"PENZD", 1, 2, 3, 4},
      {"zyx", 2, 1, 0, 3}, {"--E-N-Z--", 2, 4, 6, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    PointColumns columns;
    std::string message;
    ASSERT_TRUE(ParseColumnOrder(c.order, columns, message)) << message;
    EXPECT_EQ(columns.x, c.x);
    EXPECT_EQ(columns.y, c.y);
    EXPECT_EQ(columns.z, c.z);
    EXPECT_EQ(columns.needed, c.needed);
  }
}

// Lines and fields across every buffer boundary read as in one buffer.
TEST(PointFileReaderTest, BufferSizeChangesNothing) {
  testing::ScratchFolder folder;
  // The byte order mark, the CR LF pairs and the quoted codes each span several bytes, so the
  // small buffers below cut through them.
  std::string text = "\xEF\xBB\xBF# generated\r\nPoint;Northing;Easting;Height;Code\r\n";
  std::mt19937_64 rng(7);
  for (int i = 0; i < 400; ++i) {
    text += std::to_string(i) + ";" + std::to_string(5000000 + rng() % 100000) + "." +
            std::to_string(rng() % 1000) + ";" + std::to_string(500000 + rng() % 100000) + ".5;" +
            std::to_string(rng() % 300) + ";\"code;" + std::to_string(i) + "\"\r\n";
    if (i % 37 == 0) text += "\r\n# comment\r\n";
    // Eight values of i below 400 divide by 53, from 0 to 371, and each adds one line whose
    // Northing is no number.
    if (i % 53 == 0) text += std::to_string(i) + ";bad;1;2\r\n";
  }
  // Has no code column, yet counts as a point because nothing behind the height is needed. It
  // makes the 401st point and shows that a last line without an end is not lost.
  text += "401;1;2;3";  // no line end
  const Read whole = ReadText(folder, text);
  ASSERT_TRUE(whole.outcome.ok) << whole.outcome.message;
  // The fixed counts make sure that the reference itself is right; otherwise two equally wrong
  // reads would pass.
  ASSERT_EQ(whole.data.points.size(), 401u);
  ASSERT_EQ(whole.data.report.badLines.size(), 8u);
  // With a size of 1 no field or line end of two bytes ever fits the buffer whole.
  for (std::size_t bufferSize : {1, 2, 3, 7, 64, 1000}) {
    SCOPED_TRACE(bufferSize);
    const Read read = ReadText(folder, text, "", bufferSize);
    ASSERT_TRUE(read.outcome.ok) << read.outcome.message;
    ExpectSameRead(read.data, whole.data);
  }
}

// Lines of plain numbers take a one-pass road; quoting every field sends the same lines
// down the general one. Both must read the same points and find the same lines bad.
TEST(PointFileReaderTest, PlainLinesReadAsTheGeneralRoadReadsThem) {
  testing::ScratchFolder folder;
  // Mixes numbers in plain form with an exponent, a leading plus, too many digits, an overflow and
  // text that is no number, so lines leave the plain road at different fields.
  const char* const tokens[] = {"12.5",       "-0.001",
                                "500000.125", "5000000",
                                "7.",         ".5",
                                "-",          "1e3",
                                "+4",         "0012",
                                "1.2.3",      "abc",
                                "",           "123456789012345678",
                                "-0.0",       "1234567.12345678",
                                "9e999"};
  std::mt19937_64 rng(3);
  for (const char* delimiter : {" ", "\t ", ",", " ; "}) {
    for (const char* order : {"", "PNEZD", "-XYZ"}) {
      SCOPED_TRACE(std::string("delimiter '") + delimiter + "', order " + order);
      // Without an order the first line fixes three columns; otherwise each letter of the order is
      // one column, which gives 5 for PNEZD and 4 for -XYZ.
      const std::size_t fields = order[0] == '\0' ? 3 : std::strlen(order);
      std::string plain, quoted;
      for (int line = 0; line < 300; ++line) {
        const std::size_t count = fields - 1 + rng() % 3;  // one too few to one too many
        for (std::size_t i = 0; i < count; ++i) {
          // One draw serves both texts, so line n of plain and line n of quoted hold the same
          // fields.
          std::string token = tokens[rng() % std::size(tokens)];
          // Between blanks an empty field is no field; in quotes it is one.
          if (token.empty() && std::strpbrk(delimiter, ",;") == nullptr) token = "x";
          if (i != 0) {
            plain += delimiter;
            quoted += delimiter;
          }
          plain += token;
          quoted += "\"" + token + "\"";
        }
        plain += "\n";
        quoted += "\n";
      }
      // A first line of three numbers decides the delimiter and, without an order, the columns.
      const std::string first = std::string("1") + delimiter + "2" + delimiter + "3\n";
      const Read a = ReadText(folder, first + plain, order);
      const Read b = ReadText(folder, first + quoted, order);
      ASSERT_TRUE(a.outcome.ok) << a.outcome.message;
      ASSERT_TRUE(b.outcome.ok) << b.outcome.message;
      // Keeps the comparison from passing on lines that are nearly all bad.
      EXPECT_GT(a.data.points.size(), 20u);
      ExpectSameRead(a.data, b.data);
    }
  }
}

TEST(PointFileReaderTest, ReportsProgressAndStopsWhenCancelled) {
  testing::ScratchFolder folder;
  std::string text;
  for (int i = 0; i < 1000; ++i) text += std::to_string(i) + " " + std::to_string(2 * i) + " 1.5\n";
  const std::string path = folder.Write("points.xyz", text);

  testing::RecordedJob job;
  ImportedData data;
  // The text has about 12 KB, so 256-byte buffers make some 48 reads, well above the 20 bar
  // positions asked for below.
  ASSERT_TRUE(ReadPointFile(path, "", data, job.Whole(), nullptr, 256).ok);
  EXPECT_EQ(data.points.size(), 1000u);
  EXPECT_TRUE(job.StartedOnce());
  EXPECT_GT(job.bar.positions.size(), 20u);
  EXPECT_TRUE(std::is_sorted(job.bar.positions.begin(), job.bar.positions.end()));
  EXPECT_EQ(job.bar.positions.back(), FileProgress::kSteps);

  testing::CancellingRecorder cancelling(10);
  FileProgress cancelJob(cancelling, "Loading");
  ImportedData cancelled;
  const ImportOutcome outcome = ReadPointFile(path, "", cancelled, {&cancelJob}, nullptr, 256);
  // A cancel counts as a failed read, told apart from a real error by its fixed message text.
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.message, kReadCancelledText);
  EXPECT_LT(cancelled.points.size(), 1000u);
}

// The field conversion gives what the library's correctly rounded conversion gives, on its
// plain road (up to 15 digits, ScanPlainDecimal) and beyond it.
TEST(FieldNumberTest, AgreesWithFromChars) {
  std::mt19937_64 rng(11);
  // The hand-picked texts sit at the edges: 15 digits and 16, a subnormal, and 9007199254740993,
  // which is 2^53 + 1 and has to round to the even neighbour 9007199254740992. None may begin with
  // a plus sign, which from_chars does not accept; expected would then stay 0.
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "0.1",
                                    "123456789012345",
                                    "1234567890123456",
                                    "0.000001",
                                    "9007199254740993",
                                    "1e-320",
                                    "2.5e+10",
                                    "500000.123456789012",
                                    "-.5",
                                    "7.",
                                    "1E5"};
  for (int i = 0; i < 20000; ++i) {
    const int digits = 1 + static_cast<int>(rng() % 19);
    std::string text = rng() % 2 ? "-" : "";
    // Ranges from 0 to digits. 0 puts the point in front, as in ".5"; the value digits is never
    // reached by the loop below, so the text is an integer.
    const int point = static_cast<int>(rng() % static_cast<std::uint64_t>(digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + rng() % 10);
    }
    texts.push_back(text);
  }
  std::size_t plainRoad = 0;
  for (const std::string& text : texts) {
    double expected = 0.0;
    // The sign is taken off here and applied after the conversion, which changes no digit because
    // rounding to nearest is symmetric about zero.
    const char* digitsStart = text.data() + (text[0] == '-' ? 1 : 0);
    std::from_chars(digitsStart, text.data() + text.size(), expected);
    if (text[0] == '-') expected = -expected;
    double value = 0.0;
    ASSERT_TRUE(FieldNumber(text.data(), text.data() + text.size(), value)) << text;
    // Plain equality treats -0.0 and 0.0 as the same, so the sign of a zero is not checked.
    EXPECT_EQ(value, expected) << text;
    double plain = 0.0;
    // Only a scan that reaches the end of the text counts as the plain road. One that stops
    // earlier has not taken the whole number, and its value is not looked at.
    if (ScanPlainDecimal(text.data(), text.data() + text.size(), plain) == text.data() + text.size()) {
      ++plainRoad;
      EXPECT_EQ(plain, expected) << text;
    }
  }
  // Both roads were taken.
  EXPECT_GT(plainRoad, texts.size() / 2);
  EXPECT_LT(plainRoad, texts.size());
  // These have to be refused whole: a valid start such as the "1.2" of "1.2.3" is not enough, and
  // neither blanks nor a value beyond the range of a double are let through.
  for (const char* text : {"", "-", ".", "+.", "1e", "1e+", "e5", "1.2.3", "1 ", " 1", "inf", "nan", "1e400",
                           "0x10", "1,5", "--1"}) {
    // A value none of the texts could produce, to show that a refused field leaves the output
    // untouched.
    double value = 42.0;
    EXPECT_FALSE(FieldNumber(text, text + std::char_traits<char>::length(text), value)) << text;
    EXPECT_EQ(value, 42.0);
  }
}

}  // namespace
}  // namespace varnelo
