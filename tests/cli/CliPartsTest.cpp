// The pieces of varnelo-cli that other commands share: JSON text, argument parsing and the
// terminal progress bar.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "cli/Args.h"
#include "cli/FileProgressBar.h"
#include "cli/Json.h"
#include "cli/TerminalProgress.h"

namespace varnelo::cli {
namespace {

TEST(Json, StringEscaping) {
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
      {"valid UTF-8 passes", "H\xC3\xB6he \xE2\x82\xAC \xF0\x9F\x97\xBA",
       "\"H\xC3\xB6he \xE2\x82\xAC \xF0\x9F\x97\xBA\""},
      {"Latin-1 byte", "H\xF6he", "\"H\\u00f6he\""},
      {"overlong form", "\xC0\x80", "\"\\u00c0\\u0080\""},
      {"surrogate", "\xED\xA0\x80", "\"\\u00ed\\u00a0\\u0080\""},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},
      {"cut sequence at end", "x\xE2\x82", "\"x\\u00e2\\u0082\""},
      {"delete stays", "\x7f", "\"\x7f\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    AppendJsonString(out, c.bytes);
    EXPECT_EQ(out, c.json);
  }
}

TEST(Json, NumbersReadBackExactly) {
  for (const double value : {0.0, -0.0, 1.0, 0.1, 500000.125, 5000000.123456789, 1e-300, 4.9e-324,
                             1.7976931348623157e308, -2.5e21, 1.0 / 3.0}) {
    std::string out;
    AppendJsonNumber(out, value);
    double back = 1.0;
    const auto [ptr, ec] = std::from_chars(out.data(), out.data() + out.size(), back);
    EXPECT_EQ(ec, std::errc{}) << out;
    EXPECT_EQ(ptr, out.data() + out.size()) << out;
    EXPECT_EQ(back, value) << out;
    EXPECT_EQ(out.find_first_not_of("0123456789.-+e"), std::string::npos) << out;  // a JSON number
  }
}

TEST(Args, OptionsValuesAndPositionals) {
  const OptionSpec known[] = {{"--json", false}, {"--tolerance", true}};
  std::string error;
  const auto parsed =
      ParseArgs({"in.dxf", "--json", "--tolerance", "0.5", "out.dxf", "--", "--json", "-"}, known, error);
  ASSERT_TRUE(parsed.has_value()) << error;
  EXPECT_EQ(parsed->positional, (std::vector<std::string>{"in.dxf", "out.dxf", "--json", "-"}));
  EXPECT_TRUE(parsed->Has("--json"));
  EXPECT_EQ(parsed->Value("--tolerance"), "0.5");
  EXPECT_FALSE(parsed->Value("--json").has_value());

  const auto equals = ParseArgs({"--tolerance=-2"}, known, error);
  ASSERT_TRUE(equals.has_value());
  EXPECT_EQ(equals->Value("--tolerance"), "-2");

  struct Bad {
    std::vector<std::string> args;
    const char* message;
  };
  for (const Bad& bad : {Bad{{"--nope"}, "unknown option '--nope'"},
                         Bad{{"--tolerance"}, "option '--tolerance' needs a value"},
                         Bad{{"--json=1"}, "option '--json' takes no value"}}) {
    error.clear();
    EXPECT_FALSE(ParseArgs(bad.args, known, error).has_value());
    EXPECT_EQ(error, bad.message);
  }
}

TEST(Args, Numbers) {
  double value = 0.0;
  EXPECT_TRUE(ParseNumber("0.05", value));
  EXPECT_EQ(value, 0.05);
  EXPECT_TRUE(ParseNumber("+2", value));
  EXPECT_EQ(value, 2.0);
  EXPECT_TRUE(ParseNumber("-1e3", value));
  EXPECT_EQ(value, -1000.0);
  for (const char* bad : {"", "+", "0,05", "1.5x", "inf", "nan", "+-1", " 1"}) {
    EXPECT_FALSE(ParseNumber(bad, value)) << bad;
  }
}

struct TempStream {
  TempStream() : file(std::tmpfile()) {}
  ~TempStream() {
    if (file != nullptr) std::fclose(file);
  }
  std::string Text() {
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
    TerminalProgress progress(stream.file, true);
    progress.SetStatusText("Grid");
    progress.SetProgressRange(0, 1000);
    for (int pos = 0; pos <= 5; ++pos) progress.SetProgressPos(pos);  // all 0 %
    progress.SetProgressPos(500);
    progress.SetProgressPos(2000);  // beyond the range: shown as 100 %
  }
  const std::string bar = std::string(15, '#') + std::string(15, '-');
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
  EXPECT_EQ(stream.Text(), "\rInserting vertices " + empty + "\rGrid " + empty + std::string(14, ' ') + "\n");
}

}  // namespace
}  // namespace varnelo::cli

namespace varnelo::cli {
namespace {

std::string Line(const char* status, int percent) {
  const int filled = percent * TerminalProgress::kBarWidth / 100;
  char tail[16];
  std::snprintf(tail, sizeof tail, "] %3d%%", percent);
  return std::string("\r") + status + " [" + std::string(static_cast<std::size_t>(filled), '#') +
         std::string(static_cast<std::size_t>(TerminalProgress::kBarWidth - filled), '-') + tail;
}

TEST(FileProgressBar, DrawsStatusAndShareOfLargeJobsOnly) {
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
      FileProgressBar bar = c.load ? LoadProgressBar(terminal) : SaveProgressBar(terminal);
      bar.Advance(c.total / 4, c.total);
      bar.Advance(c.total / 4 + 1, c.total);  // the same percent: not drawn again
      bar.Advance(c.total, c.total);
    }
    const char* status = c.load ? "Loading..." : "Saving...";
    EXPECT_EQ(stream.Text(),
              c.drawn ? Line(status, 0) + Line(status, 0) + Line(status, 25) + Line(status, 100) + "\n" : "");
  }
}

TEST(FileProgressBar, NothingOnAStreamThatIsNotATerminal) {
  TempStream stream;
  ASSERT_NE(stream.file, nullptr);
  {
    TerminalProgress terminal(stream.file, false);
    FileProgressBar bar = SaveProgressBar(terminal);
    bar.Advance(500000, 1000000);
    bar.Advance(1000000, 1000000);
  }
  EXPECT_EQ(stream.Text(), "");
}

}  // namespace
}  // namespace varnelo::cli
