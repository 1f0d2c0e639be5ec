#pragma once

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>

namespace varnelo {

// Offers memory that is aligned to 2 MiB to the kernel as huge pages. A hint: without huge
// pages nothing changes.
void AdviseHugePages(void* memory, std::size_t bytes);

// An allocator for large arrays read in random order (hash tables, lookup arrays): from
// 2 MiB on, the memory is aligned to 2 MiB and offered to the kernel as huge pages, which
// spares most of the page faults and address translation misses of such reads.
template <typename T>
struct HugePageAllocator {
  using value_type = T;
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;

  HugePageAllocator() = default;
  template <typename U>
  explicit HugePageAllocator(const HugePageAllocator<U>&) {}

  T* allocate(std::size_t n) {
    // Room for the rounding up below.
    if (n > (std::numeric_limits<std::size_t>::max() - kHugePage) / sizeof(T))
      throw std::bad_array_new_length();
    const std::size_t bytes = n * sizeof(T);
    const bool huge = bytes >= kHugePage;
    const std::size_t alignment = huge ? kHugePage : (alignof(T) > 16 ? alignof(T) : 16);
    // aligned_alloc takes whole multiples of the alignment.
    const std::size_t rounded = (bytes + alignment - 1) / alignment * alignment;
    void* memory = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
    if (memory == nullptr) throw std::bad_alloc();
    if (huge) AdviseHugePages(memory, rounded);
    return static_cast<T*>(memory);
  }
  void deallocate(T* p, std::size_t) noexcept { std::free(p); }

  template <typename U>
  bool operator==(const HugePageAllocator<U>&) const {
    return true;
  }
};

}  // namespace varnelo
