#include "geometry/HugePageAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace varnelo {
namespace {

// Large arrays start on a huge page boundary (so that the kernel can back them with huge
// pages); small ones are ordinary allocations. Either way the elements survive growth.
TEST(HugePageAllocator, LargeArraysStartOnAHugePageAndKeepTheirElements) {
  using Vector = std::vector<std::uint64_t, HugePageAllocator<std::uint64_t>>;
  Vector small(3, 7);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(small.data()) % alignof(std::uint64_t), 0u);

  Vector large;
  for (std::uint64_t i = 0; i < 600000; ++i) large.push_back(i * 3);  // grows past 4 MiB
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large.data()) % HugePageAllocator<std::uint64_t>::kHugePage, 0u);
  for (std::uint64_t i = 0; i < large.size(); i += 9973) ASSERT_EQ(large[i], i * 3);
  EXPECT_EQ(large.back(), 599999u * 3);
}

TEST(HugePageAllocator, ImpossibleSizesThrow) {
  HugePageAllocator<std::uint64_t> allocator;
  EXPECT_THROW((void)allocator.allocate(std::numeric_limits<std::size_t>::max() / 8),
               std::bad_array_new_length);
}

}  // namespace
}  // namespace varnelo
