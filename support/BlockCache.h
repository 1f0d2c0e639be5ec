#pragma once

#include <cstddef>
#include <vector>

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
  static unsigned char* Take();
  // Frees every kept block, for a program that makes no more pools for a while; returns
  // how many there were.
  static std::size_t Release();
  // Keeps a block, or frees it when the cache is full.
  static void Give(unsigned char* block);
  // Gives a block back to the system.
  static void FreeBlock(unsigned char* block);
};

// Writes the first byte of every 4 KiB page of the given pool blocks, on two threads when
// there are many. Touching the memory a long computation will fill before it starts keeps
// page faults out of it: on some virtual machines a fault stalls every thread of the
// process, not only the one that takes it.
void TouchPages(const std::vector<unsigned char*>& blocks);

}  // namespace varnelo
