#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace varnelo {

// Owns objects of one type in fixed-size blocks: stable addresses, no allocation per
// object, and everything freed together by Clear or destruction. Meant for the millions
// of small mesh records that a TIN build makes.
template <typename T, std::size_t BlockSize = 4096>
class ObjectPool {
 public:
  ObjectPool() = default;
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;
  ~ObjectPool() { Clear(); }

  template <typename... Args>
  T* Create(Args&&... args) {
    if (m_used == BlockSize || m_blocks.empty()) {
      m_blocks.push_back(std::make_unique_for_overwrite<Block>());
      m_used = 0;
    }
    T* slot = reinterpret_cast<T*>(m_blocks.back()->bytes + m_used * sizeof(T));
    T* object = ::new (slot) T{std::forward<Args>(args)...};
    ++m_used;
    ++m_count;
    return object;
  }

  // Destroys every object, newest block first, and releases the memory.
  void Clear() {
    std::size_t used = m_used;  // only the newest block can be partly filled
    while (!m_blocks.empty()) {
      Block& block = *m_blocks.back();
      for (std::size_t i = used; i-- > 0;) std::launder(reinterpret_cast<T*>(block.bytes + i * sizeof(T)))->~T();
      m_blocks.pop_back();
      used = BlockSize;
    }
    m_used = 0;
    m_count = 0;
  }

  std::size_t Size() const { return m_count; }

 private:
  struct Block {
    alignas(T) unsigned char bytes[BlockSize * sizeof(T)];
  };
  std::vector<std::unique_ptr<Block>> m_blocks;
  std::size_t m_used = 0;   // objects in the newest block
  std::size_t m_count = 0;  // objects in all blocks
};

}  // namespace varnelo
