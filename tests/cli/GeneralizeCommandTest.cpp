/*
 * Runs the generalize command on small drawings built with DxfText and checks the printed counts
 * against the records in the written DXF. Each row or refused value gets its own scratch folder,
 * so an output file can only come from the run being checked. Further tests cover missing files
 * and arguments, a drawing without polylines, and a large drawing whose progress bar may appear on
 * a terminal but not in a redirected stderr.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/CliRun.h"

namespace varnelo::testing {
namespace {

// Two zig-zag polylines of 7 points (the zig-zag is 0.2 high) and one straight one of 5,
// one zig-zag in layer "ORIGINAL".
std::string SampleInput() {
  std::vector<Vector3> zigzag;
  // The ends lie at y = 200 and every second point at 200.2, so the inner peaks stand 0.2 off the
  // line between the ends. A tolerance of 0.05 keeps all 7 points, and 0.5 leaves the 2 ends.
  for (int i = 0; i < 7; ++i) zigzag.push_back({100.0 + i, 200.0 + (i % 2) * 0.2, 5.0});
  std::vector<Vector3> straight;
  for (int i = 0; i < 5; ++i) straight.push_back({100.0, 300.0 + i, 7.0});
  // The straight line sits in "original" in lower case and is thinned even without
  // --include-original, so only the exact name "ORIGINAL" is held back.
  return DxfText()
      .Point(1, 2, 3)
      .Polyline(zigzag, "ORIGINAL")
      .Polyline(zigzag, "BREAKLINES")
      .Polyline(straight, "original")
      .Text();
}

TEST(GeneralizeCommand, PrintsCountsAndWritesPolylines) {
  // The sums follow the order of the polylines in SampleInput: the zig-zag in "ORIGINAL", the one
  // in "BREAKLINES", then the straight line. The original count is 7 + 7 + 5 = 19 in each row.
  const struct {
    const char* name;
    std::vector<std::string> options;
    int generalized;
  } rows[] = {
      // Default tolerance 0.05: the zig-zags stay, the straight polyline keeps its ends.
      {"Defaults", {}, 7 + 7 + 2},
      // 0.5 flattens the zig-zag outside "ORIGINAL" too.
      {"WiderTolerance", {"--tolerance", "0.5"}, 7 + 2 + 2},
      {"IncludeOriginal", {"--tolerance=0.5", "--include-original"}, 2 + 2 + 2},
      // Given twice, the last value counts.
      {"RepeatedOptions",
       {"--tolerance", "0.01", "--include-original", "--tolerance", "0.5", "--include-original"},
       2 + 2 + 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ScratchFolder folder;
    WriteBytes(folder / "in.dxf", SampleInput());
    std::vector<std::string> args = {"generalize", folder / "in.dxf", "-o", folder / "out.dxf"};
    args.insert(args.end(), r.options.begin(), r.options.end());
    const CliResult result = RunCli(folder, args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "Polylines: 3\n--------------------\nPoints in Polylines:\n  Original: 19\n  Generalized: " +
                  std::to_string(r.generalized) + "\n");
    const std::string written = ReadBytes(folder / "out.dxf");
    // The file has to agree with the printed count, and the lone point has to pass through
    // untouched.
    EXPECT_EQ(CountLines(written, "VERTEX"), r.generalized);
    EXPECT_EQ(CountLines(written, "POINT"), 1);
  }
}

TEST(GeneralizeCommand, RefusedToleranceWritesNothing) {
  // Text that is no number, a decimal comma included, is refused with the same message as zero or
  // a negative value.
  for (const char* tolerance : {"0", "-1", "abc", "0,5", ""}) {
    SCOPED_TRACE(tolerance);
    ScratchFolder folder;
    WriteBytes(folder / "in.dxf", SampleInput());
    const CliResult result =
        RunCli(folder, {"generalize", folder / "in.dxf", "-o", folder / "out.dxf", "--tolerance", tolerance});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "Generalize tolerance has to be greater than zero!\n");
    EXPECT_TRUE(result.out.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "out.dxf"));
  }
}

TEST(GeneralizeCommand, MissingInputAndUsage) {
  ScratchFolder folder;
  CliResult result = RunCli(folder, {"generalize", folder / "missing.dxf", "-o", folder / "out.dxf"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Error opening file!\n");

  // The input now exists, so status 2 below can only come from the arguments.
  WriteBytes(folder / "in.dxf", SampleInput());
  result = RunCli(folder, {"generalize", folder / "in.dxf"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("missing output file"), std::string::npos) << result.err;
  result = RunCli(folder, {"generalize", folder / "in.dxf", "-o", folder / "out.dxf", "--bogus"});
  EXPECT_EQ(result.status, 2);
}

TEST(GeneralizeCommand, NoPolylinesReportsZeros) {
  ScratchFolder folder;
  WriteBytes(folder / "in.dxf", DxfText().Point(1, 1, 1).Text());
  const CliResult result = RunCli(folder, {"generalize", folder / "in.dxf", "-o", folder / "out.dxf"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "Polylines: 0\n--------------------\nPoints in Polylines:\n  Original: 0\n  Generalized: 0\n");
}

// A load of over 4 MiB and a save of over 100,000 records show the bar on a terminal and
// nothing on a redirected stderr.
TEST(GeneralizeCommand, LargeFilesShowProgressOnlyOnATerminal) {
  ScratchFolder folder;
  DxfText input;
  for (int i = 0; i < 110000; ++i) input.Point(100000.125 + i, 200000.5 - i, 300.25);
  const std::string text = input.Text();
  // Guards the test itself: a smaller input would not reach the 4 MiB (4,194,304 bytes) that the
  // load's bar depends on.
  ASSERT_GE(text.size(), std::size_t{4} << 20);
  WriteBytes(folder / "in.dxf", text);

  CliResult result = RunCli(folder, {"generalize", folder / "in.dxf", "-o", folder / "out.dxf"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(CountLines(ReadBytes(folder / "out.dxf"), "POINT"), 110000);
  result = RunCli(folder, {"info", folder / "in.dxf"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");

  // script(1) gives the tool a terminal and copies what it draws there; stdout goes to a file.
  if (!std::filesystem::exists("/usr/bin/script")) GTEST_SKIP() << "no script(1) to provide a terminal";
  // The path operator / binds tighter than +, so each path is complete before it is joined. Stdout
  // is redirected inside the inner command, which leaves the terminal to the bar alone.
  const std::string inner = "'" VARNELO_CLI "' generalize '" + folder / "in.dxf" + "' -o '" +
                            folder / "out2.dxf" + "' >'" + folder / "stdout.txt" + "'";
  // With -e, script returns the tool's own exit status, which the check below relies on. Its
  // typescript goes to /dev/null, since the copy on its stdout is what tty.txt collects.
  const std::string command =
      "/usr/bin/script -qec \"" + inner + "\" /dev/null >'" + folder / "tty.txt" + "' 2>&1 </dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string tty = ReadBytes(folder / "tty.txt");
  // The leading carriage return is part of the match: the bar is redrawn over its own line.
  for (const char* drawn : {"\rLoading... [", "\rSaving... [", "] 100%"}) {
    EXPECT_NE(tty.find(drawn), std::string::npos) << drawn << " in " << tty.substr(0, 300);
  }
  // Drawing the bar must not change what is saved.
  EXPECT_EQ(ReadBytes(folder / "out2.dxf"), ReadBytes(folder / "out.dxf"));
}

}  // namespace
}  // namespace varnelo::testing
