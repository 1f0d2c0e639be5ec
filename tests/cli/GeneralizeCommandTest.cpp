#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/CliRun.h"

namespace varnelo::testing {
namespace {

// Two zig-zag polylines of 7 points (the zig-zag is 0.2 high) and one straight one of 5,
// one zig-zag in layer "ORIGINAL".
std::string SampleInput() {
  std::vector<Vector3> zigzag;
  for (int i = 0; i < 7; ++i) zigzag.push_back({100.0 + i, 200.0 + (i % 2) * 0.2, 5.0});
  std::vector<Vector3> straight;
  for (int i = 0; i < 5; ++i) straight.push_back({100.0, 300.0 + i, 7.0});
  return DxfText()
      .Point(1, 2, 3)
      .Polyline(zigzag, "ORIGINAL")
      .Polyline(zigzag, "BREAKLINES")
      .Polyline(straight, "original")
      .Text();
}

TEST(GeneralizeCommand, PrintsCountsAndWritesPolylines) {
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
    EXPECT_EQ(CountLines(written, "VERTEX"), r.generalized);
    EXPECT_EQ(CountLines(written, "POINT"), 1);
  }
}

TEST(GeneralizeCommand, RefusedToleranceWritesNothing) {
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

}  // namespace
}  // namespace varnelo::testing
