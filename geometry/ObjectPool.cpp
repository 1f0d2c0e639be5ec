#include "geometry/ObjectPool.h"

#include <thread>

namespace varnelo {

namespace {

constexpr std::size_t kPageBytes = 4096;

void TouchRange(const std::vector<unsigned char*>& blocks, std::size_t first, std::size_t last) {
  for (std::size_t b = first; b < last; ++b) {
    unsigned char* block = blocks[b];
    for (std::size_t i = 0; i < kPoolBlockBytes; i += kPageBytes) block[i] = 0;
  }
}

}  // namespace

void TouchPages(const std::vector<unsigned char*>& blocks) {
  // Faults on two threads overlap in part; below a few blocks a thread costs more than it saves.
  constexpr std::size_t kBlocksForTwoThreads = 8;
  if (blocks.size() < kBlocksForTwoThreads) {
    TouchRange(blocks, 0, blocks.size());
    return;
  }
  const std::size_t half = blocks.size() / 2;
  std::thread helper([&] { TouchRange(blocks, half, blocks.size()); });
  TouchRange(blocks, 0, half);
  helper.join();
}

}  // namespace varnelo
