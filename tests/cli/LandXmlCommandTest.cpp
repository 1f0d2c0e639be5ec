/*
 * Runs the tin command with --landxml and reads the surface back through an XML parser, comparing
 * it with the figures the command prints as JSON. The other two tests check that the JSON does not
 * mention the surface unless it is asked for, and that a surface which cannot be written is
 * reported without losing the DXF file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/common/CliRun.h"
#include "tests/common/LandXmlRead.h"

namespace varnelo::testing {
namespace {

// Finds the quoted key with its colon and parses the number behind it; the 3 stands for the two
// quotes and the colon, so "vertices" is skipped with 8 + 3 = 11 characters. A missing key gives
// -1, which no container size can equal.
long JsonCount(const std::string& json, const std::string& key) {
  const std::size_t at = json.find("\"" + key + "\":");
  if (at == std::string::npos) return -1;
  return std::stol(json.substr(at + key.size() + 3));
}

TEST(LandXmlCommand, TinWritesTheSurfaceAnXmlParserReadsBack) {
  ScratchFolder folder;
  const std::string sample = SamplePath();
  const std::string xml = folder / "sample.xml";
  const CliResult result =
      RunCli(folder, {"tin", sample, "-o", folder / "sample.dxf", "--seed", "1", "--json", "--landxml", xml});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("\"landxml\":"), std::string::npos);
  const ReadSurface read = ParseWithExpat(ReadBytes(xml));
  ASSERT_TRUE(read.wellFormed);
  // Neither output file has this name, so the surface is not named after the place it is written
  // to.
  EXPECT_EQ(read.surfaceName, "survey-sample.dxf");
  EXPECT_EQ(read.surfType, "TIN");
  EXPECT_EQ(static_cast<long>(read.points.size()), JsonCount(result.out, "vertices"));
  EXPECT_EQ(static_cast<long>(read.faces.size()), JsonCount(result.out, "triangles"));
  // Faces by ids of points that exist, counter-clockwise in easting (x) and northing (y).
  for (const auto& f : read.faces) {
    // Checked before the lookups below, because at() throws on an id that is not there.
    ASSERT_TRUE(read.points.count(f[0]) && read.points.count(f[1]) && read.points.count(f[2]));
    const auto& a = read.points.at(f[0]);
    const auto& b = read.points.at(f[1]);
    const auto& c = read.points.at(f[2]);
    // Index 0 of a point is the northing and index 1 the easting, so the terms look swapped
    // against the usual x, y form. With a = (0, 0), b = (0, 1) and c = (1, 0) the result is 1 * 1
    // - 0 * 0 = 1, positive for counter-clockwise. A face without area gives 0 and fails too.
    const double cross = (b[1] - a[1]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[1] - a[1]);
    EXPECT_GT(cross, 0.0);
  }
}

TEST(LandXmlCommand, WithoutTheOptionTheJsonIsAsBefore) {
  ScratchFolder folder;
  const std::string sample = SamplePath();
  const CliResult result =
      RunCli(folder, {"tin", sample, "-o", folder / "sample.dxf", "--seed", "1", "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.find("landxml"), std::string::npos);
}

TEST(LandXmlCommand, UnwritableSurfaceIsReportedAfterTheOtherFiles) {
  ScratchFolder folder;
  const std::string sample = SamplePath();
  // The folder "none" does not exist, so opening the file fails.
  const std::string xml = folder / "none/sample.xml";
  const CliResult result =
      RunCli(folder, {"tin", sample, "-o", folder / "sample.dxf", "--seed", "1", "--landxml", xml});
  EXPECT_EQ(result.status, 1);
  // The whole of stderr is compared, so no further line may appear with the message.
  EXPECT_EQ(result.err, "Error opening file! (" + xml + ")\n");
  EXPECT_TRUE(std::filesystem::exists(folder / "sample.dxf"));
  EXPECT_FALSE(std::filesystem::exists(xml));
}

}  // namespace
}  // namespace varnelo::testing
