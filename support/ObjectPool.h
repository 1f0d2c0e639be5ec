#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "support/BlockCache.h"

namespace varnelo {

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
