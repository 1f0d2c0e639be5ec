#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "geometry/HugePageAllocator.h"

#if defined(__SANITIZE_ADDRESS__)
#define VARNELO_POOL_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNELO_POOL_POISONING 1
#endif
#endif
#if defined(VARNELO_POOL_POISONING)
#include <sanitizer/asan_interface.h>
#endif

namespace varnelo {

// Under AddressSanitizer, pool memory that holds no object is poisoned: a block's records
// until they are made, and every record once its pool is cleared, also while a kept block
// waits for its next pool. A record used after its pool let it go is then reported even
// when its block already serves another pool. Elsewhere these do nothing.
inline void PoisonPoolMemory([[maybe_unused]] const void* bytes, [[maybe_unused]] std::size_t size) {
#if defined(VARNELO_POOL_POISONING)
  ASAN_POISON_MEMORY_REGION(bytes, size);
#endif
}
inline void UnpoisonPoolMemory([[maybe_unused]] const void* bytes, [[maybe_unused]] std::size_t size) {
#if defined(VARNELO_POOL_POISONING)
  ASAN_UNPOISON_MEMORY_REGION(bytes, size);
#endif
}

// Owns objects of one type in fixed-size blocks: stable addresses, no allocation per
// object, and everything freed together by Clear or destruction. Meant for the millions
// of small mesh records that a TIN build makes. The blocks are 2 MiB, aligned to that size
// and offered to the kernel as huge pages: a TIN build reads its records in random order,
// and huge pages spare it most of the address translation misses.
//
// Sanitizer and fuzzing builds define VARNELO_SMALL_POOL_BLOCKS: there every 2 MiB block
// is a separate mapping with its shadow memory to set up and tear down, which made a
// fuzzer's small inputs run at a few per second; 64 KiB blocks come from the ordinary heap.
// So the size of every pool block, whatever its objects, is:
#if defined(VARNELO_SMALL_POOL_BLOCKS)
inline constexpr std::size_t kPoolBlockBytes = std::size_t{64} * 1024;
#else
inline constexpr std::size_t kPoolBlockBytes = std::size_t{2} * 1024 * 1024;
#endif

// Blocks that pools have given back, kept for the next pool that needs one. On some
// machines (virtual ones in particular) the first touch of a fresh page costs a fault of
// several microseconds, about 2 s per GiB, while a reused block costs nothing: a TIN build
// frees its history, and the next build (the desktop program's next Create) takes those
// blocks again. At most kMaxBlocks are kept; the rest go back to the system.
//
// A caller that knows what a coming computation will need can also have fresh blocks made
// and touched on a thread of their own while it does other work (StartFilling): the faults
// are then taken on a processor that would otherwise wait.
class BlockCache {
 public:
  static constexpr std::size_t kMaxBlocks = 256;  // 512 MiB of 2 MiB blocks

  // Makes fresh blocks on a thread of its own, touches their pages and keeps them, until
  // the cache keeps `blocks` blocks counting those it keeps now (at most kMaxBlocks). Blocks
  // taken meanwhile are not made again. A filling under way is stopped first. Nothing
  // happens where blocks are not kept (small-block builds).
  static void StartFilling(std::size_t blocks);
  // Stops a filling and waits for its thread; the blocks made so far stay kept.
  static void StopFilling();
  // Waits until a filling has made all its blocks.
  static void WaitForFilling();

  // A block fresh from the system, aligned to its size and offered as huge pages.
  static unsigned char* MakeFresh();

  // A kept block, or nullptr.
  static unsigned char* Take() {
    if (s_gone) return nullptr;
    Cache& cache = Instance();
    const std::lock_guard lock(cache.mutex);
    if (cache.blocks.empty()) return nullptr;
    unsigned char* block = cache.blocks.back();
    cache.blocks.pop_back();
    return block;
  }

  // Frees every kept block, for a program that makes no more pools for a while; returns
  // how many there were.
  static std::size_t Release() {
    if (s_gone) return 0;
    StopFilling();
    Cache& cache = Instance();
    const std::lock_guard lock(cache.mutex);
    const std::size_t count = cache.blocks.size();
    for (unsigned char* block : cache.blocks) FreeBlock(block);
    cache.blocks.clear();  // keeps the room reserved for kMaxBlocks
    return count;
  }

  // Keeps a block, or frees it when the cache is full.
  static void Give(unsigned char* block) {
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

  // Gives a block back to the system.
  static void FreeBlock(unsigned char* block) {
    UnpoisonPoolMemory(block, kPoolBlockBytes);  // the allocator takes over its own marking
    std::free(block);
  }

 private:
  struct Cache {
    std::mutex mutex;  // guards blocks
    std::vector<unsigned char*> blocks;
    std::mutex fillMutex;  // guards filler
    std::thread filler;
    std::atomic<bool> stopFilling{false};
    Cache() { blocks.reserve(kMaxBlocks); }  // keeping a block never allocates
    ~Cache() {
      JoinFiller(*this, true);
      for (unsigned char* block : blocks) FreeBlock(block);
      s_gone = true;
    }
  };
  static void Fill(Cache& cache, std::size_t blocks);
  // Waits for the filling thread, if any, after asking it to stop when `stop` is set. The
  // caller holds fillMutex.
  static void JoinFiller(Cache& cache, bool stop);
  // Set once the cache is destroyed at exit: a pool that a static object still owns then
  // frees its blocks itself. A constant-initialized flag outlives every other static.
  static inline bool s_gone = false;
  static Cache& Instance() {
    static Cache cache;
    return cache;
  }
};

// Writes the first byte of every 4 KiB page of the given pool blocks, on two threads when
// there are many. Touching the memory a long computation will fill before it starts keeps
// page faults out of it: on some virtual machines a fault stalls every thread of the
// process, not only the one that takes it.
void TouchPages(const std::vector<unsigned char*>& blocks);

template <typename T>
class ObjectPool {
 public:
  static constexpr std::size_t kBlockBytes = kPoolBlockBytes;
  static constexpr std::size_t kPerBlock = kBlockBytes / sizeof(T);
  static_assert(kPerBlock > 0);

  ObjectPool() = default;
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;
  ~ObjectPool() { Clear(); }

  template <typename... Args>
  T* Create(Args&&... args) {
    if (m_used == kPerBlock || m_blocks.empty()) {
      AddBlock();
      m_used = 0;
    }
    T* slot = reinterpret_cast<T*>(m_blocks.back().get() + m_used * sizeof(T));
    UnpoisonPoolMemory(slot, sizeof(T));
    T* object = ::new (slot) T{std::forward<Args>(args)...};
    ++m_used;
    ++m_count;
    return object;
  }

  // Destroys every object, newest block first, and releases the memory.
  void Clear() {
    std::size_t used = m_used;  // only the newest block can be partly filled
    while (!m_blocks.empty()) {
      unsigned char* block = m_blocks.back().get();
      for (std::size_t i = used; i-- > 0;) std::launder(reinterpret_cast<T*>(block + i * sizeof(T)))->~T();
      m_blocks.pop_back();
      used = kPerBlock;
    }
    m_spare.clear();
    m_used = 0;
    m_count = 0;
  }

  std::size_t Size() const { return m_count; }

  // Makes now the blocks that `objects` objects in all need, so that making them later
  // takes no allocation. Blocks that are fresh from the system are listed in `fresh`: their
  // pages are still to be touched (TouchPages), since a page's first touch is a fault.
  void PrepareBlocks(std::size_t objects, std::vector<unsigned char*>& fresh) {
    const std::size_t blocks = (objects + kPerBlock - 1) / kPerBlock;
    while (m_blocks.size() + m_spare.size() < blocks) {
      bool isFresh = false;
      Block block(NewBlock(isFresh));  // owned before the lists can throw
      m_spare.push_back(std::move(block));
      if (isFresh) fresh.push_back(m_spare.back().get());
    }
  }

  // Makes room in the block table for `objects` objects, so that it does not move while
  // they are made: another thread may then read objects made before (once it learns of
  // them through its own synchronisation) while this one makes more.
  void ReserveBlocks(std::size_t objects) { m_blocks.reserve((objects + kPerBlock - 1) / kPerBlock); }

  void Swap(ObjectPool& other) noexcept {
    m_blocks.swap(other.m_blocks);
    m_spare.swap(other.m_spare);
    std::swap(m_used, other.m_used);
    std::swap(m_count, other.m_count);
  }

  // The object made by the position-th Create since the last Clear.
  T& At(std::size_t position) {
    return *std::launder(
        reinterpret_cast<T*>(m_blocks[position / kPerBlock].get() + (position % kPerBlock) * sizeof(T)));
  }
  const T& At(std::size_t position) const {
    return *std::launder(reinterpret_cast<const T*>(m_blocks[position / kPerBlock].get() +
                                                    (position % kPerBlock) * sizeof(T)));
  }

 private:
  struct FreeBlock {
    void operator()(unsigned char* block) const {
#if defined(VARNELO_SMALL_POOL_BLOCKS)
      BlockCache::FreeBlock(block);  // the sanitizers see every block freed
#else
      BlockCache::Give(block);
#endif
    }
  };
  using Block = std::unique_ptr<unsigned char[], FreeBlock>;

  void AddBlock() {
    if (!m_spare.empty()) {
      m_blocks.push_back(std::move(m_spare.back()));
      m_spare.pop_back();
      return;
    }
    bool fresh = false;
    Block block(NewBlock(fresh));
    m_blocks.push_back(std::move(block));
  }

  // A kept block, or one fresh from the system (`fresh` set); poisoned until its records
  // are made.
  static unsigned char* NewBlock(bool& fresh) {
    static_assert(alignof(T) <= kBlockBytes);
#if !defined(VARNELO_SMALL_POOL_BLOCKS)
    if (unsigned char* kept = BlockCache::Take()) return kept;  // poisoned when it was kept
#endif
    fresh = true;
    unsigned char* block = BlockCache::MakeFresh();
    PoisonPoolMemory(block, kBlockBytes);
    return block;
  }

  std::vector<Block> m_blocks;
  std::vector<Block> m_spare;  // made by PrepareBlocks, not used yet
  std::size_t m_used = 0;      // objects in the newest block
  std::size_t m_count = 0;     // objects in all blocks
};

}  // namespace varnelo
