#include "support/HugePageAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace varnelo {
namespace {

// Large arrays start on a huge page boundary (so that the kernel can back them with huge
// pages); small ones are ordinary allocations, without a huge page's worth of padding, but
// aligned as their type asks. Either way the elements survive growth.
TEST(HugePageAllocator, LargeArraysStartOnAHugePageAndKeepTheirElements) {
  using Vector = std::vector<std::uint64_t, HugePageAllocator<std::uint64_t>>;
  constexpr std::size_t kHugePage = HugePageAllocator<std::uint64_t>::kHugePage;
  const auto offset = [](const void* p, std::size_t alignment) {
    return reinterpret_cast<std::uintptr_t>(p) % alignment;
  };
  // Were small arrays padded like large ones, all eight would start on a huge page boundary;
  // an ordinary allocation does so only by chance (about once in 2^17).
  std::vector<Vector> small;
  for (int i = 0; i < 8; ++i) small.emplace_back(3, 7);
  EXPECT_TRUE(std::any_of(small.begin(), small.end(),
                          [&](const Vector& v) { return offset(v.data(), kHugePage) != 0; }));

  struct alignas(64) Line {
    unsigned char bytes[64];
  };
  HugePageAllocator<Line> lines;
  std::vector<Line*> made;
  for (std::size_t n = 1; n <= 8; ++n) made.push_back(lines.allocate(n));
  for (Line* line : made) EXPECT_EQ(offset(line, alignof(Line)), 0u);
  for (std::size_t n = 1; n <= 8; ++n) lines.deallocate(made[n - 1], n);

  Vector large;
  for (std::uint64_t i = 0; i < 600000; ++i) large.push_back(i * 3);  // grows past 4 MiB
  EXPECT_EQ(offset(large.data(), kHugePage), 0u);
  for (std::uint64_t i = 0; i < large.size(); i += 9973) ASSERT_EQ(large[i], i * 3);
  EXPECT_EQ(large.back(), 599999u * 3);
}

// The VmFlags of the mapping that holds `address`, from /proc/self/smaps; empty when unknown.
std::string MappingFlags(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > line.find(' ')) {
      inside = from <= at && at < to;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line.substr(8) + " ";
    }
  }
  return {};
}

// The kernel backs a large array with huge pages only where it was advised to: the advice
// shows as "hg" in the flags of its mapping.
TEST(HugePageAllocator, LargeArraysAreAdvisedForHugePages) {
  using Vector = std::vector<std::uint64_t, HugePageAllocator<std::uint64_t>>;
  Vector large(1u << 20, 1);  // 8 MiB
  const std::string flags = MappingFlags(large.data());
  if (flags.empty()) GTEST_SKIP() << "no /proc/self/smaps with VmFlags here";
  EXPECT_NE(flags.find(" hg "), std::string::npos) << "flags:" << flags;
}

TEST(HugePageAllocator, ImpossibleSizesThrow) {
  HugePageAllocator<std::uint64_t> allocator;
  EXPECT_THROW((void)allocator.allocate(std::numeric_limits<std::size_t>::max() / 8),
               std::bad_array_new_length);
}

}  // namespace
}  // namespace varnelo
