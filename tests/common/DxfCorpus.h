#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace varnelo::testing {

// The DXF drawings of real programs live beside the repository (or where VARNELO_CORPUS_DIR
// in the environment says); a clone without them skips the tests that read them.
inline std::string DxfCorpusDir() {
  const char* fromEnvironment = std::getenv("VARNELO_CORPUS_DIR");
  return fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : VARNELO_CORPUS_DIR;
}

inline std::string DxfCorpusPath(const char* file) {
  return DxfCorpusDir() + "/" + file;
}

// Tests over the corpus: skipped, saying where it was looked for, when it is absent.
class DxfCorpusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::is_directory(DxfCorpusDir())) {
      GTEST_SKIP() << "no DXF corpus at " << DxfCorpusDir() << " (set VARNELO_CORPUS_DIR to its folder)";
    }
  }
};

}  // namespace varnelo::testing
