/*
 * Pins the random sequence, its mapping to list positions and the vertex queue drawn from both.
 * The queue is compared with a plain model that replays the same seed, so a change in the number
 * or order of draws shows up as a different queue.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geometry/Mesh25D.h"
#include "processing/InsertionOrder.h"
#include "processing/Random15.h"

namespace varnelo {
namespace {

TEST(Random15, FollowsTheSampleRecurrence) {
  Random15 random(1);
  EXPECT_EQ(random.Next(), 16838);
  EXPECT_EQ(random.Next(), 5758);
  EXPECT_EQ(random.Next(), 10113);
  // A seed with all 32 bits set must still give draws from 0 to kMax.
  Random15 wide(0xFFFFFFFFu);
  for (int i = 0; i < 1000; ++i) {
    const int r = wide.Next();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, Random15::kMax);
  }
}

TEST(InsertionOrder, DrawIndexTruncates) {
  EXPECT_EQ(DrawIndex(10, 0), 0u);
  // 10 × 32767 / 32768 = 9.9997, so even the largest draw stays below the count.
  EXPECT_EQ(DrawIndex(10, 32767), 9u);
  EXPECT_EQ(DrawIndex(3, 10923), 1u);   // 3 × 10923 / 32768 = 1.00003
  EXPECT_EQ(DrawIndex(3, 10922), 0u);   // 0.99994
  EXPECT_EQ(DrawIndex(100000, 1), 3u);  // 3.05: a single draw reaches only every ~3rd position
}

// The queue equals the one made by erasing the k-th vertex from the list at every draw.
TEST(InsertionOrder, MatchesEraseFromTheMiddle) {
  for (std::size_t n : {0u, 1u, 2u, 7u, 63u, 64u, 65u, 100u, 4096u, 5000u, 70000u}) {
    for (std::uint32_t seed : {1u, 77u, 123456789u}) {
      SCOPED_TRACE(::testing::Message() << "n " << n << " seed " << seed);
      std::vector<Vertex25D> records(n);
      std::vector<Vertex25D*> list;
      for (auto& r : records) list.push_back(&r);
      // Copied before the call, because DrawInsertionQueue empties the list it is given.
      std::vector<Vertex25D*> naiveList = list;

      Random15 random(seed);
      const std::vector<Vertex25D*> queue = DrawInsertionQueue(list, random);

      // Same seed and one draw per vertex, so both sides see equal numbers.
      Random15 again(seed);
      std::vector<Vertex25D*> expected;
      while (!naiveList.empty()) {
        const std::size_t k = DrawIndex(naiveList.size(), again.Next());
        expected.push_back(naiveList[k]);
        naiveList.erase(naiveList.begin() + static_cast<std::ptrdiff_t>(k));
      }
      EXPECT_TRUE(list.empty());
      ASSERT_EQ(queue.size(), n);
      EXPECT_EQ(queue, expected);
    }
  }
}

}  // namespace
}  // namespace varnelo
