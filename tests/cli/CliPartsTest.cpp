// The pieces of varnelo-cli that the commands share: JSON values and the terminal progress
// bar.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "cli/FileProgressBar.h"
#include "cli/Json.h"
#include "cli/TerminalProgress.h"

namespace varnelo::cli {
namespace {

// The expected texts are plain ASCII: characters beyond it, control characters and the delete
// character come out as escapes, so the encoding of the terminal or pipe cannot damage them.
TEST(Json, StringsAreAsciiAndStrayBytesReadAsLatin1) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string json;
  };
  const Case cases[] = {
      {"plain", "CONTOURS", "\"CONTOURS\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"control characters", std::string("t\tn\nr\r\x01\x1f"), "\"t\\tn\\nr\\r\\u0001\\u001f\""},
      {"nul byte", std::string("a\0b", 3), "\"a\\u0000b\""},
      {"valid UTF-8 as its code points", "H\xC3\xB6he \xE2\x82\xAC \xF0\x9F\x97\xBA",
       "\"H\\u00f6he \\u20ac \\ud83d\\uddfa\""},
      {"Latin-1 byte", "H\xF6he", "\"H\\u00f6he\""},
      {"overlong form", "\xC0\x80", "\"\\u00c0\\u0080\""},
      {"surrogate", "\xED\xA0\x80", "\"\\u00ed\\u00a0\\u0080\""},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},
      {"cut sequence at end", "x\xE2\x82", "\"x\\u00e2\\u0082\""},
      {"delete escaped", "\x7f", "\"\\u007f\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JsonString(c.bytes), c.json);
  }
}

// Whole values print as integers as long as they fit. 9007199254740993 is 2^53 + 1, which a double
// cannot hold, so the literal itself is already rounded to ...992. The value -2^63 is written in
// exponent form. JSON has no infinity or NaN, so both become null.
TEST(Json, NumbersInTheirShortestForm) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {500000.0, "500000"},
      {5000000.0, "5000000"},
      {-1.0, "-1"},
      {0.0, "0"},
      {-0.0, "-0.0"},  // the sign survives
      {250.0, "250"},
      {0.1, "0.1"},
      {500594.45, "500594.45"},
      {5000020.689, "5000020.689"},
      {1e-7, "1e-07"},
      {2e21, "2e+21"},  // whole, but beyond the integers
      {9007199254740993.0, "9007199254740992"},
      {-9223372036854775808.0, "-9.223372036854776e+18"},
      {std::numeric_limits<double>::infinity(), "null"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JsonNumber(c.value).dump(), c.text) << c.text;
  }
}

// Writing a number and reading it back must give the same double, from the smallest subnormal to
// the largest finite value.
TEST(Json, NumbersReadBackExactly) {
  for (const double value : {0.0, -0.0, 1.0, 0.1, 500000.0, 500000.125, 5000000.123456789, 1e-300, 4.9e-324,
                             1.7976931348623157e308, -2.5e21, 1.0 / 3.0, 123456789012345678.0}) {
    const std::string out = JsonNumber(value).dump();
    // Starts at a value other than zero, so a parse that stores nothing cannot pass for the cases
    // that expect 0.
    double back = 1.0;
    const auto [ptr, ec] = std::from_chars(out.data(), out.data() + out.size(), back);
    EXPECT_EQ(ec, std::errc{}) << out;
    // The whole text must be used up; from_chars would otherwise accept a good beginning with
    // something left behind it.
    EXPECT_EQ(ptr, out.data() + out.size()) << out;
    EXPECT_EQ(back, value) << out;
    // -0.0 == 0.0 is true, so the comparison above would miss a lost sign.
    EXPECT_EQ(std::signbit(back), std::signbit(value)) << out;
    EXPECT_EQ(out.find_first_not_of("0123456789.-+e"), std::string::npos) << out;  // a JSON number
  }
}

// Owns a temporary file that is removed when it is closed, so it must outlive the progress object
// drawing on it and must not be copied. tmpfile can fail and leave a null pointer, which has to be
// checked before use.
struct TempStream {
  TempStream() : file(std::tmpfile()) {}
  ~TempStream() {
    if (file != nullptr) std::fclose(file);
  }
  std::string Text() {
    // A stream that was written to must be flushed or repositioned before it is read, and the
    // rewind makes the text start with the first byte drawn.
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[256];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    return text;
  }
  std::FILE* file;
};

TEST(TerminalProgress, DrawsNothingWhenNotATerminal) {
  TempStream stream;
  ASSERT_NE(stream.file, nullptr);
  {
    TerminalProgress progress(stream.file, false);
    progress.SetStatusText("Triangulating");
    progress.SetProgressRange(0, 10);
    progress.SetProgressPos(5);
    progress.PumpMessages();
  }
  EXPECT_EQ(stream.Text(), "");
}

TEST(TerminalProgress, DrawsBarAndPercentOnlyWhenTheyChange) {
  TempStream stream;
  ASSERT_NE(stream.file, nullptr);
  {
    // The progress object lives in its own block because its end writes the closing line break.
    // The text has to be read after that.
    TerminalProgress progress(stream.file, true);
    progress.SetStatusText("Grid");
    progress.SetProgressRange(0, 1000);
    // With a range of 1000 these six positions are all below one percent, so none of them draws.
    for (int pos = 0; pos <= 5; ++pos) progress.SetProgressPos(pos);  // all 0 %
    progress.SetProgressPos(500);
    progress.SetProgressPos(2000);  // beyond the range: shown as 100 %
  }
  const std::string bar = std::string(15, '#') + std::string(15, '-');
  // Setting the text and setting the range each draw once, which gives two lines at 0 %. After
  // that a line appears for 50 %, where 15 of the 30 cells are filled, and for 100 %.
  EXPECT_EQ(stream.Text(), "\rGrid [" + std::string(30, '-') + "]   0%" +      // status text
                               "\rGrid [" + std::string(30, '-') + "]   0%" +  // range
                               "\rGrid [" + bar + "]  50%" + "\rGrid [" + std::string(30, '#') + "] 100%" +
                               "\n");
}

TEST(TerminalProgress, ShorterLineBlanksTheRestOfTheLonger) {
  TempStream stream;
  {
    TerminalProgress progress(stream.file, true);
    progress.SetStatusText("Inserting vertices");
    progress.SetStatusText("Grid");
    progress.Finish();
    progress.Finish();  // a second end of line only after a new drawing
  }
  const std::string empty = "[" + std::string(30, '-') + "]   0%";
  // "Inserting vertices" has 18 letters and "Grid" 4, so 14 blanks cover what the longer line left
  // behind. There is one line break, although Finish runs twice and the object is then destroyed.
  EXPECT_EQ(stream.Text(), "\rInserting vertices " + empty + "\rGrid " + empty + std::string(14, ' ') + "\n");
}

}  // namespace
}  // namespace varnelo::cli

namespace varnelo::cli {
namespace {

// Builds the line the bar is expected to draw. The integer division rounds down: at 25 % of 30
// cells 7 are filled and 23 are dashes.
std::string Line(const char* status, int percent) {
  const int filled = percent * TerminalProgress::kBarWidth / 100;
  char tail[16];
  std::snprintf(tail, sizeof tail, "] %3d%%", percent);
  return std::string("\r") + status + " [" + std::string(static_cast<std::size_t>(filled), '#') +
         std::string(static_cast<std::size_t>(TerminalProgress::kBarWidth - filled), '-') + tail;
}

TEST(FileProgressBar, DrawsStatusAndShareOfLargeJobsOnly) {
  // A save is measured in records and drawn from 100000 on. A load reads the file in two passes,
  // so its total is twice the file size: 2 * 4194304 bytes for 4 MiB, the smallest load drawn. The
  // two small cases lie just under these limits.
  const struct {
    const char* name;
    bool load;
    std::uint64_t total;
    bool drawn;
  } cases[] = {
      {"save just below the record limit", false, 99999, false},
      {"save at the record limit", false, 100000, true},
      {"load of a file just below 4 MiB, both passes", true, 2 * ((4u << 20) - 1), false},
      {"load of a 4 MiB file", true, 2 * (4u << 20), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempStream stream;
    ASSERT_NE(stream.file, nullptr);
    {
      TerminalProgress terminal(stream.file, true);
      FileProgress bar = c.load ? LoadProgressBar(terminal) : SaveProgressBar(terminal);
      // A quarter of 100000 is 25000, and 25001 still rounds down to 25 %, so the second call
      // leaves the stream unchanged.
      bar.Advance(c.total / 4, c.total);
      bar.Advance(c.total / 4 + 1, c.total);  // the same percent: not drawn again
      bar.Advance(c.total, c.total);
    }
    const char* status = c.load ? "Loading..." : "Saving...";
    // A large job shows 0 % twice, for the status text and for the range, before its first real
    // share. A small one writes nothing at all, not even the line break.
    EXPECT_EQ(stream.Text(),
              c.drawn ? Line(status, 0) + Line(status, 0) + Line(status, 25) + Line(status, 100) + "\n" : "");
  }
}

TEST(FileProgressBar, NothingOnAStreamThatIsNotATerminal) {
  TempStream stream;
  ASSERT_NE(stream.file, nullptr);
  {
    TerminalProgress terminal(stream.file, false);
    FileProgress bar = SaveProgressBar(terminal);
    // The total is far above the limit of 100000 records, so the silence comes from the stream not
    // being a terminal.
    bar.Advance(500000, 1000000);
    bar.Advance(1000000, 1000000);
  }
  EXPECT_EQ(stream.Text(), "");
}

}  // namespace
}  // namespace varnelo::cli
