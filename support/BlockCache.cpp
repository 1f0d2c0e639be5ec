#include "support/BlockCache.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

#include "support/HelperThread.h"
#include "support/HugePageAllocator.h"

namespace varnelo {

namespace {

constexpr std::size_t kPageBytes = 4096;

// A block's memory is poisoned until its records are made (PoisonPoolMemory): touching its
// pages is no use of it, and may run while the pool makes records in other blocks.
#if defined(VARNELO_POOL_POISONING)
__attribute__((no_sanitize("address")))
#endif
void TouchBlock(unsigned char* block) {
  for (std::size_t i = 0; i < kPoolBlockBytes; i += kPageBytes) block[i] = 0;
}

void TouchRange(const std::vector<unsigned char*>& blocks, std::size_t first, std::size_t last) {
  for (std::size_t b = first; b < last; ++b) TouchBlock(blocks[b]);
}

struct Cache {
  std::mutex mutex;  // guards blocks
  std::vector<unsigned char*> blocks;
  std::mutex fillMutex;  // guards filler
  HelperThread filler;
  std::atomic<bool> stopFilling{false};
  Cache() { blocks.reserve(BlockCache::kMaxBlocks); }  // keeping a block never allocates
  ~Cache();
};

// Set once the cache is destroyed at exit: a pool that a static object still owns then
// frees its blocks itself. A constant-initialized flag outlives every other static.
constinit bool s_gone = false;

Cache& Instance() {
  static Cache cache;
  return cache;
}

// Asks the filling thread, if any, to stop, and waits for it. The caller holds fillMutex.
void StopFiller(Cache& cache) {
  if (!cache.filler.IsRunning()) return;
  cache.stopFilling.store(true, std::memory_order_relaxed);
  cache.filler.Join();
}

Cache::~Cache() {
  StopFiller(*this);
  for (unsigned char* block : blocks) BlockCache::FreeBlock(block);
  s_gone = true;
}

// Not called where blocks are not kept (small-block builds).
[[maybe_unused]] void Fill(Cache& cache, std::size_t blocks) {
  for (std::size_t made = 0; made < blocks && !cache.stopFilling.load(std::memory_order_relaxed); ++made) {
    unsigned char* block = nullptr;
    try {
      block = BlockCache::MakeFresh();
    } catch (const std::bad_alloc&) {
      return;  // the pools will report it if they cannot have the memory either
    }
    TouchBlock(block);
    PoisonPoolMemory(block, kPoolBlockBytes);  // as every kept block
    {
      const std::lock_guard lock(cache.mutex);
      if (cache.blocks.size() < BlockCache::kMaxBlocks) {
        cache.blocks.push_back(block);
        continue;
      }
    }
    BlockCache::FreeBlock(block);
    return;
  }
}

}  // namespace

unsigned char* BlockCache::MakeFresh() {
  auto* bytes = static_cast<unsigned char*>(std::aligned_alloc(kPoolBlockBytes, kPoolBlockBytes));
  if (bytes == nullptr) throw std::bad_alloc();
#if !defined(VARNELO_SMALL_POOL_BLOCKS)
  AdviseHugePages(bytes, kPoolBlockBytes);
#endif
  return bytes;
}

void BlockCache::StartFilling(std::size_t blocks) {
#if defined(VARNELO_SMALL_POOL_BLOCKS)
  (void)blocks;
#else
  if (s_gone) return;
  Cache& cache = Instance();
  // One lock over the stop and the start: two callers at once cannot both start a thread.
  const std::lock_guard fill(cache.fillMutex);
  StopFiller(cache);
  std::size_t kept = 0;
  {
    const std::lock_guard lock(cache.mutex);
    kept = cache.blocks.size();
  }
  if (blocks > kMaxBlocks) blocks = kMaxBlocks;
  if (blocks <= kept) return;
  cache.stopFilling.store(false, std::memory_order_relaxed);
  // Without a helper the pools make their blocks when they need them.
  cache.filler.Start([&cache, count = blocks - kept] { Fill(cache, count); });
#endif
}

void BlockCache::StopFilling() {
  if (s_gone) return;
  Cache& cache = Instance();
  const std::lock_guard fill(cache.fillMutex);
  StopFiller(cache);
}

void BlockCache::WaitForFilling() {
  if (s_gone) return;
  Cache& cache = Instance();
  const std::lock_guard fill(cache.fillMutex);
  cache.filler.Join();  // lets it make all its blocks
}

unsigned char* BlockCache::Take() {
  if (s_gone) return nullptr;
  Cache& cache = Instance();
  const std::lock_guard lock(cache.mutex);
  if (cache.blocks.empty()) return nullptr;
  unsigned char* block = cache.blocks.back();
  cache.blocks.pop_back();
  return block;
}

std::size_t BlockCache::Release() {
  if (s_gone) return 0;
  StopFilling();
  Cache& cache = Instance();
  const std::lock_guard lock(cache.mutex);
  const std::size_t count = cache.blocks.size();
  for (unsigned char* block : cache.blocks) FreeBlock(block);
  cache.blocks.clear();  // keeps the room reserved for kMaxBlocks
  return count;
}

void BlockCache::Give(unsigned char* block) {
  if (s_gone) {
    FreeBlock(block);
    return;
  }
  PoisonPoolMemory(block, kPoolBlockBytes);
  Cache& cache = Instance();
  {
    const std::lock_guard lock(cache.mutex);
    if (cache.blocks.size() < kMaxBlocks) {
      cache.blocks.push_back(block);
      return;
    }
  }
  FreeBlock(block);
}

void BlockCache::FreeBlock(unsigned char* block) {
  UnpoisonPoolMemory(block, kPoolBlockBytes);  // the allocator takes over its own marking
  std::free(block);
}

void TouchPages(const std::vector<unsigned char*>& blocks) {
  // Faults on two threads overlap in part; below a few blocks a thread costs more than it saves.
  constexpr std::size_t kBlocksForTwoThreads = 8;
  if (blocks.size() < kBlocksForTwoThreads) {
    TouchRange(blocks, 0, blocks.size());
    return;
  }
  const std::size_t half = blocks.size() / 2;
  HelperThread helper;
  const std::size_t mine =
      helper.Start([&] { TouchRange(blocks, half, blocks.size()); }) ? half : blocks.size();
  TouchRange(blocks, 0, mine);
  helper.Join();
}

}  // namespace varnelo
