// Replays the inputs kept from fuzzing through the target's checks, which abort on a
// broken invariant; the sanitizer build reports memory faults on them as well.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  return files;
}

void Replay(const std::filesystem::path& file) {
  SCOPED_TRACE(file.string());
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << "cannot read";
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
}

TEST(FuzzReplay, KeptFindings) {
  const std::filesystem::path folder =
      std::filesystem::path(VARNELO_SOURCE_DIR) / "fuzz" / "regressions" / VARNELO_FUZZ_TARGET;
  const auto files = FilesIn(folder);
#if defined(VARNELO_FUZZ_SEED_FOLDER)
  // A target fuzzed from seeds may have failed on nothing yet; its seeds are replayed below.
  if (files.empty()) GTEST_SKIP() << "no kept inputs in " << folder;
#endif
  ASSERT_FALSE(files.empty()) << "no kept inputs in " << folder;
  for (const auto& file : files) Replay(file);
}

#if defined(VARNELO_FUZZ_DXF_SEEDS)
// The reader's seeds: the examples and the real drawings.
TEST(FuzzReplay, Seeds) {
  std::vector<std::filesystem::path> files = FilesIn(std::filesystem::path(VARNELO_SOURCE_DIR) / "examples");
  for (const auto& file : FilesIn(VARNELO_CORPUS_DIR)) files.push_back(file);
  std::size_t drawings = 0;
  for (const auto& file : files) {
    if (file.extension() != ".dxf") continue;
    Replay(file);
    ++drawings;
  }
  EXPECT_GT(drawings, 0u);
}
#endif

#if defined(VARNELO_FUZZ_SEED_FOLDER)
// The target's seeds: files of the source the reader reads.
TEST(FuzzReplay, Seeds) {
  const auto files =
      FilesIn(std::filesystem::path(VARNELO_SOURCE_DIR) / "fuzz" / "seeds" / VARNELO_FUZZ_TARGET);
  ASSERT_FALSE(files.empty()) << "no seeds for " << VARNELO_FUZZ_TARGET;
  for (const auto& file : files) Replay(file);
}
#endif

}  // namespace
