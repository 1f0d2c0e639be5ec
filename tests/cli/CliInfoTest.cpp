// varnelo-cli run as a separate process on fixtures: output streams and exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/CliRun.h"
#include "tests/dxf/DxfTestFiles.h"

namespace varnelo {
namespace {

using testdxf::Entities;
using testdxf::G;
using testdxf::LwPolyline;
using testdxf::Point;
using testing::CliResult;
using testing::RunCli;
using testing::SamplePath;
using testing::ScratchFolder;
using testing::WriteBytes;

// Writes a file into the folder and returns its path.
std::string Write(const ScratchFolder& folder, const std::string& name, const std::string& content) {
  WriteBytes(folder / name, content);
  return folder / name;
}

// Compared byte for byte, so the spelling of the first line is part of the expected output. "Total
// Points" counts the vertices of the polylines and leaves the single points out, which is why it
// can be smaller than "Points".
const char* const kSampleReport =
    "INPUT DATA SUCCESFULLY LOADED!\n\n"
    "Points: 300\n"
    "Polylines: 7\n"
    "--------------------\n"
    "Total Points: 253\n";

TEST(CliInfo, PrintsTheLoadReport) {
  ScratchFolder dir;
  const CliResult r = RunCli(dir, {"info", SamplePath()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kSampleReport);
  EXPECT_EQ(r.err, "");
}

// Faults inside a readable file do not change the exit status. They are listed at the end of the
// report on the output stream and repeated as warnings on the error stream, in the order met. The
// sound point and polyline ahead of each fault still count.
TEST(CliInfo, ReaderErrorsAreWarningsAndCountsStillPrint) {
  ScratchFolder dir;
  const std::string path =
      Write(dir, "broken.dxf",
            Entities(Point("1", "1", "1") + G("100", "AcDbPoint") + G("10", "oops") +
                     LwPolyline("A", {{"1", "1"}, {"2", "2"}}) + G("100", "AcDbPolyline")));
  const CliResult text = RunCli(dir, {"info", path});
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(
      text.out,
      "INPUT DATA LOADED WITH ERRORS!\n\nPoints: 1\nPolylines: 1\n--------------------\nTotal Points: 2\n"
      "\nError reading point vertex!\nError reading polyline header!\n");
  EXPECT_EQ(text.err, "warning: Error reading point vertex!\nwarning: Error reading polyline header!\n");

  // The JSON form carries the same two errors in its "errors" array. The warnings stay on the
  // error stream, so the output stream holds nothing but the object and can be piped into a
  // parser.
  const CliResult json = RunCli(dir, {"info", "--json", path});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out,
            "{\n"
            "  \"points\": 1,\n"
            "  \"polylines\": 1,\n"
            "  \"polyline_vertices\": 2,\n"
            "  \"errors\": [\"Error reading point vertex!\", \"Error reading polyline header!\"],\n"
            "  \"bad_lines\": 0\n"
            "}\n");
  EXPECT_EQ(json.err, text.err);
}

TEST(CliInfo, JsonFullListsEverythingInFileOrder) {
  ScratchFolder dir;
  // A layer name with a quote, a backslash and a Latin-1 byte that is not UTF-8.
  const std::string layer = "Q\"x\\\xE9";
  // The last argument of LwPolyline is the elevation, which comes back as the third coordinate of
  // both vertices. The point values cover a decimal fraction, a negative whole number and sizes
  // that need an exponent.
  const std::string path =
      Write(dir, "full.dxf",
            Entities(Point("500000.125", "5000000.5", "0.1") + Point("-1", "2e21", "1e-7") +
                     LwPolyline(layer.c_str(), {{"1", "2"}, {"3", "4"}}, "40.5")));
  const CliResult r = RunCli(dir, {"info", path, "--json", "--full"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "{\n"
            "  \"points\": 2,\n"
            "  \"polylines\": 1,\n"
            "  \"polyline_vertices\": 2,\n"
            "  \"errors\": [],\n"
            "  \"bad_lines\": 0,\n"
            "  \"point_list\": [\n"
            "    [500000.125, 5000000.5, 0.1],\n"
            "    [-1, 2e+21, 1e-07]\n"
            "  ],\n"
            "  \"polyline_list\": [\n"
            "    {\"layer\": \"Q\\\"x\\\\\\u00e9\", \"closed\": false, \"vertices\": [[1, 2, 40.5], [3, 4, "
            "40.5]]}\n"
            "  ]\n"
            "}\n");
  EXPECT_EQ(r.err, "");

  // A file of zero bytes is no error: it loads as nothing, and the lists are written as [] on one
  // line instead of being left out.
  const CliResult empty = RunCli(dir, {"info", "--json", "--full", Write(dir, "empty.dxf", "")});
  EXPECT_EQ(empty.out,
            "{\n  \"points\": 0,\n  \"polylines\": 0,\n  \"polyline_vertices\": 0,\n  \"errors\": [],\n"
            "  \"bad_lines\": 0,\n  \"point_list\": [],\n  \"polyline_list\": []\n}\n");
}

// Whole coordinates, typical of surveys, as integers: not "5e+05", not "500000.0".
TEST(CliInfo, JsonWholeNumbersAsIntegers) {
  ScratchFolder dir;
  const std::string path = Write(dir, "whole.dxf", Entities(Point("500000", "5000000", "100")));
  const CliResult r = RunCli(dir, {"info", "--json", "--full", path});
  EXPECT_EQ(r.status, 0);
  // The line break before and after belongs to the search text: it shows that the point stands on
  // its own line and, being the last of the list, has no comma after it.
  EXPECT_NE(r.out.find("\n    [500000, 5000000, 100]\n"), std::string::npos) << r.out;
}

TEST(CliInfo, FileThatCannotBeOpened) {
  ScratchFolder dir;
  // Both forms of the command must behave alike here. With --json, too, the output stream stays
  // empty, so a script has to look at the exit status before it parses.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"info", dir / "missing.dxf"}, {"info", "--json", dir / "missing.dxf"}}) {
    const CliResult r = RunCli(dir, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error opening file!\n");
  }
}

// Status 2 is kept for wrong command lines, as against 1 for input that cannot be read. The sample
// is a good file, so the commands that name it fail for their arguments alone.
TEST(CliInfo, UsageErrorsExitWithTwo) {
  ScratchFolder dir;
  const std::string sample = SamplePath();
  // The faults are no command, no input, two inputs, an unknown option, a value given to a flag,
  // --full without --json and an unknown command.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"info"},
      {"info", sample, sample},
      {"info", "--bogus", sample},
      {"info", "--json=yes", sample},
      {"info", "--full", sample},
      {"frobnicate", sample},
  };
  for (const auto& args : cases) {
    std::string joined;
    // The joined arguments name the failing case in the trace. For the empty command line the
    // trace is empty as well.
    for (const auto& a : args) joined += a + " ";
    SCOPED_TRACE(joined);
    const CliResult r = RunCli(dir, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage: varnelo-cli"), std::string::npos) << r.err;
  }
}

// Each wrong command line names its fault and shows the usage of the command it concerns.
TEST(CliInfo, UsageErrorsNameTheFault) {
  ScratchFolder dir;
  const std::string in = SamplePath();
  const std::string out = dir / "out.dxf";
  // Both texts are searched for anywhere in the error output, so a row may give just the part that
  // matters, such as "grid". The seed rows go round the allowed range: 4294967295 is the largest
  // 32-bit value, so 4294967296 is the first one too big, -3 is below zero, and 0x10 shows that
  // hexadecimal is not accepted.
  const struct {
    std::vector<std::string> args;
    const char* message;
    const char* usage;
  } rows[] = {
      {{"info"}, "missing input file", "info INPUT.dxf [options]"},
      {{"info", "--full", in}, "--full requires --json", "info INPUT.dxf [options]"},
      {{"generalize", in},
       "missing output file (-o OUTPUT.dxf)",
       "generalize INPUT.dxf -o OUTPUT.dxf [options]"},
      {{"generalize", in, "-o"}, "--output", "generalize INPUT.dxf -o OUTPUT.dxf [options]"},
      {{"generalize", in, "-o", out, "--tolerance"}, "--tolerance", "generalize INPUT.dxf"},
      {{"tin", in, "-o", out, "--xyz", dir / "g.xyz"},
       "--xyz requires --grid",
       "tin INPUT.dxf -o OUTPUT.dxf"},
      {{"tin", in, "-o", out, "--seed", "-3"},
       "--seed: needs a whole number from 0 to 4294967295",
       "tin INPUT"},
      {{"tin", in, "-o", out, "--seed", "4294967296"}, "--seed: needs a whole number", "tin INPUT"},
      {{"tin", in, "-o", out, "--seed", "0x10"}, "--seed: needs a whole number", "tin INPUT"},
      {{"tin", in, "-o", out, "--zero-substitute", "abc"}, "--zero-substitute: needs a number", "tin INPUT"},
      {{"tin", in, "-o", out, "--grid=no"}, "grid", "tin INPUT"},
      {{"info", in, "--columns", "PNEQ"}, "--columns", "info INPUT.dxf"},
      {{"tin", in, "-o", out, "--columns", "XXZ"}, "--columns", "tin INPUT.dxf"},
      {{"render", in, "-o", out, "--classes", "2,x"},
       "--classes: needs classification numbers",
       "render INPUT"},
      {{"contours", in, "-o", out, "--interval", "1", "--classes", "256"}, "--classes", "contours INPUT"},
      {{"generalize", in, "-o", out, "--classes", ""}, "--classes", "generalize INPUT"},
      {{"info", in, "--dxf-3d=yes"}, "dxf-3d", "info INPUT.dxf"},
      {{"frobnicate", in}, "unknown command 'frobnicate'", "varnelo-cli tin INPUT.dxf"},
      {{}, "A subcommand is required", "varnelo-cli info INPUT.dxf"},
  };
  // Each row must give status 2, an empty output stream and an error text that starts with the
  // program's name.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.message);
    const CliResult result = RunCli(dir, r.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("varnelo-cli: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(r.message), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(std::string("usage: ")), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(r.usage), std::string::npos) << result.err;
  }
  // Most rows name this path as their output. A wrong command line has to be refused before the
  // output is opened, or an existing file could be lost to a typing error.
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(CliInfo, HelpDescribesCommandsAndOptions) {
  ScratchFolder dir;
  // Help that was asked for is a result and not an error: it goes to the output stream with status
  // 0, while the usage shown after a wrong command goes to the error stream with status 2.
  const CliResult all = RunCli(dir, {"--help"});
  EXPECT_EQ(all.status, 0);
  for (const char* text :
       {"usage: varnelo-cli", "info INPUT.dxf", "--json", "--full", "--help", "Exit status"}) {
    EXPECT_NE(all.out.find(text), std::string::npos) << text;
  }
  const CliResult info = RunCli(dir, {"info", "--help"});
  EXPECT_EQ(info.status, 0);
  EXPECT_NE(info.out.find("--full"), std::string::npos);
  EXPECT_EQ(info.out.find("Exit status"), std::string::npos);  // only the command's own entry
}

// "--" ends the options, so a file may be called "--json".
TEST(CliInfo, DoubleDashEndsOptions) {
  ScratchFolder dir;
  Write(dir, "--json", Entities(Point("1", "2", "3")));
  const CliResult r = RunCli(dir, {"info", "--", dir / "--json"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Points: 1\n"), std::string::npos);
}

}  // namespace
}  // namespace varnelo
