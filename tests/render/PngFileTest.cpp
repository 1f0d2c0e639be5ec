/*
 * Writes images as PNG files into a scratch folder and checks both the pixels read back and what
 * remains in the folder. Successful writes are decoded again and compared whole. Failing ones must
 * report the stage that failed and leave the folder as it was, including a file already standing
 * under the target name.
 */
#include "render/PngFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/common/OutputFileSupport.h"
#include "tests/common/PngRead.h"
#include "tests/common/ScratchFolder.h"

namespace varnelo {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;

// Every pixel different in every channel from its neighbours, so that a swapped channel,
// row or column shows.
RgbaImage Pattern(int width, int height) {
  RgbaImage image;
  image.Reset(width, height, 0);
  for (int y = 0; y < height; ++y) {
    // At (2, 1) the first three channels get 15, 23 and 5.
    for (int x = 0; x < width; ++x) image.At(x, y) = PackRgba(x * 7 + y, y * 13 + 5 * x, x * y + 3);
  }
  return image;
}

TEST(PngFile, ReadsBackPixelForPixel) {
  ScratchFolder folder;
  // A single pixel, an odd width and a very wide image. All go to the same name, so the later
  // rounds also replace an existing file.
  for (const auto& [width, height] : {std::pair{1, 1}, std::pair{37, 23}, std::pair{640, 3}}) {
    SCOPED_TRACE(::testing::Message() << width << "x" << height);
    const RgbaImage written = Pattern(width, height);
    ASSERT_EQ(WritePng(folder / "p.png", written), PngError::None);
    RgbaImage read;
    ASSERT_TRUE(testing::ReadPngFile(folder / "p.png", read));
    EXPECT_EQ(read.m_width, width);
    EXPECT_EQ(read.m_height, height);
    EXPECT_EQ(read.m_pixels, written.m_pixels);
  }
  // No temporary file may remain beside the result.
  EXPECT_EQ(folder.Entries(), std::set<std::string>({"p.png"}));
}

TEST(PngFile, FailuresLeaveNoFileAndKeepAnOldOne) {
  ScratchFolder folder;
  const RgbaImage image = Pattern(300, 200);
  EXPECT_EQ(WritePng(folder / "missing/p.png", image), PngError::Open);
  // The folder itself as the target, which cannot be opened as a file.
  EXPECT_EQ(WritePng(folder.Path().string(), image), PngError::Open);
  EXPECT_EQ(WritePng(folder / "empty.png", RgbaImage{}), PngError::Encode);
  EXPECT_TRUE(folder.Entries().empty());

  const std::string old = folder.Write("old.png", "old contents");
  {
    // The encoded pattern is far larger than this.
    testing::FileSizeLimit limit(4096);
    EXPECT_EQ(WritePng(old, image), PngError::Write);
  }
  // A write that breaks off halfway must not have touched the file it was to replace.
  EXPECT_EQ(ReadBytes(old), "old contents");
  EXPECT_EQ(folder.Entries(), std::set<std::string>({"old.png"}));
}

}  // namespace
}  // namespace varnelo
