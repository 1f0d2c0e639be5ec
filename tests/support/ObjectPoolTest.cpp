#include "support/ObjectPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geometry/Mesh25D.h"

// The pools and their block cache, with the mesh records as the objects they hold.
namespace varnelo {
namespace {

// A block a pool gives back serves the next pool instead of fresh memory (except in the
// sanitizer builds, where every block is freed so that stale use is caught).
TEST(ObjectPool, BlocksGivenBackServeTheNextPool) {
  const Vertex25D* first = nullptr;
  {
    ObjectPool<Vertex25D> pool;
    first = pool.Create(Vertex25D{1, 2, 3, 4});
    EXPECT_EQ(pool.At(0).z, 3);
  }
  ObjectPool<Face25D> next;
  const Face25D* reused = next.Create();
  EXPECT_EQ(reused->m_index, kNoIndex) << "a reused block holds new objects";
#if defined(VARNELO_SMALL_POOL_BLOCKS)
  (void)first;
#else
  EXPECT_EQ(static_cast<const void*>(reused), static_cast<const void*>(first));
#endif
}

TEST(ObjectPool, ReleasedCacheKeepsNoBlocks) {
  {
    ObjectPool<Vertex25D> pool;
    for (std::size_t i = 0; i <= ObjectPool<Vertex25D>::kPerBlock; ++i) pool.Create();
  }
#if defined(VARNELO_SMALL_POOL_BLOCKS)
  EXPECT_EQ(BlockCache::Release(), 0u) << "small blocks are never kept";
#else
  EXPECT_GE(BlockCache::Release(), 2u) << "the pool's two blocks were kept";
#endif
  EXPECT_EQ(BlockCache::Release(), 0u);
}

// Blocks filled ahead serve the pools made afterwards, the blocks already kept count
// towards the filling, and a stopped filling keeps what it made but adds nothing later.
TEST(BlockCache, FillingAheadServesLaterPools) {
  using Pool = ObjectPool<Edge25D>;
  BlockCache::Release();
  {
    Pool kept;  // two blocks kept once it is gone
    for (std::size_t i = 0; i <= Pool::kPerBlock; ++i) kept.Create();
  }
  BlockCache::StartFilling(5);
  BlockCache::WaitForFilling();
  {
    Pool pool;
    std::vector<unsigned char*> fresh;
    pool.PrepareBlocks(5 * Pool::kPerBlock, fresh);
#if defined(VARNELO_SMALL_POOL_BLOCKS)
    EXPECT_EQ(fresh.size(), 5u) << "small blocks are never kept";
#else
    EXPECT_TRUE(fresh.empty()) << "all five blocks were kept and touched";
    std::vector<unsigned char*> more;
    pool.PrepareBlocks(6 * Pool::kPerBlock, more);
    EXPECT_EQ(more.size(), 1u) << "three were made, not five";
#endif
  }

  // Stopping a filling that has ended keeps every block it made.
  BlockCache::Release();
  BlockCache::StartFilling(3);
  BlockCache::WaitForFilling();
  BlockCache::StopFilling();
#if defined(VARNELO_SMALL_POOL_BLOCKS)
  EXPECT_EQ(BlockCache::Release(), 0u) << "small blocks are never kept";
#else
  EXPECT_EQ(BlockCache::Release(), 3u);
#endif

  // However far a filling got, once StopFilling returns it adds nothing more (a filling
  // left running would finish its twenty blocks during the wait).
  BlockCache::StartFilling(20);
  BlockCache::StopFilling();
  BlockCache::Release();
  BlockCache::WaitForFilling();
  EXPECT_EQ(BlockCache::Release(), 0u);
}

// Blocks made ready beforehand take the objects made afterwards, and a second call for as
// many objects makes nothing more.
TEST(ObjectPool, PreparedBlocksTakeTheObjectsMadeLater) {
  using Pool = ObjectPool<Edge25D>;
  const std::size_t count = 2 * Pool::kPerBlock + 1;
  Pool pool;
  std::vector<unsigned char*> fresh;
  pool.PrepareBlocks(count, fresh);
  TouchPages(fresh);
  std::vector<unsigned char*> again;
  pool.PrepareBlocks(count, again);
  EXPECT_TRUE(again.empty());

  std::vector<const Edge25D*> made;
  for (std::size_t i = 0; i < count; ++i) made.push_back(pool.Create());
  for (const unsigned char* block : fresh) {
    const bool holdsOne = std::any_of(made.begin(), made.end(), [&](const Edge25D* e) {
      const auto* p = reinterpret_cast<const unsigned char*>(e);
      return p >= block && p < block + Pool::kBlockBytes;
    });
    EXPECT_TRUE(holdsOne) << "a prepared block was left unused";
  }
  EXPECT_EQ(&pool.At(count - 1), made.back());

  // Prepared but never used: cleared with the rest (the leak check sees to it).
  Pool unused;
  std::vector<unsigned char*> ignored;
  unused.PrepareBlocks(3 * Pool::kPerBlock, ignored);
  unused.Clear();
  EXPECT_EQ(unused.Size(), 0u);
}

// Under AddressSanitizer, pool memory that holds no record is poisoned: past the last record
// made, every record once its pool is cleared, blocks made ready but not used yet, and a
// kept block until the next pool makes records in it. A record read after its pool let it
// go is reported, whether its block was freed or kept for the next pool.
TEST(ObjectPool, MemoryWithoutARecordIsPoisonedForTheSanitizer) {
#if !defined(VARNELO_POOL_POISONING)
  GTEST_SKIP() << "pool memory is poisoned only under AddressSanitizer";
#else
  using Pool = ObjectPool<Vertex25D>;
  BlockCache::Release();
  const auto poisoned = [](const void* p) { return __asan_address_is_poisoned(p) != 0; };
  Pool pool;
  const Vertex25D* first = pool.Create(Vertex25D{1, 2, 3, 4});
  const Vertex25D* second = pool.Create();
  EXPECT_EQ(__asan_region_is_poisoned(const_cast<Vertex25D*>(first), 2 * sizeof(Vertex25D)), nullptr);
  EXPECT_TRUE(poisoned(second + 1)) << "past the last record";

  pool.Clear();
  EXPECT_TRUE(poisoned(first)) << "a record of a cleared pool";
  EXPECT_DEATH(
      {
        const volatile double z = first->z;
        (void)z;
      },
      "use-after-(poison|free)");

  std::vector<unsigned char*> fresh;
  pool.PrepareBlocks(2 * Pool::kPerBlock, fresh);
  TouchPages(fresh);  // touching the pages is no use of the records
  ASSERT_FALSE(fresh.empty());
  for (const unsigned char* block : fresh) EXPECT_TRUE(poisoned(block)) << "made ready, not used yet";
  const Vertex25D* made = pool.Create();
  EXPECT_FALSE(poisoned(made));
  EXPECT_TRUE(poisoned(made + 1));
  pool.Clear();

  // A block kept for the next pool stays poisoned until that pool makes its records.
  Pool next;
  const Vertex25D* reused = next.Create();
  EXPECT_FALSE(poisoned(reused));
  EXPECT_TRUE(poisoned(reused + 1));
  BlockCache::StartFilling(2);
  BlockCache::WaitForFilling();
  next.Clear();
  Pool filled;
  std::vector<unsigned char*> none;
  filled.PrepareBlocks(Pool::kPerBlock, none);
  const Vertex25D* fromFilling = filled.Create();
  EXPECT_FALSE(poisoned(fromFilling));
  EXPECT_TRUE(poisoned(fromFilling + 1));
  BlockCache::Release();
#endif
}

}  // namespace
}  // namespace varnelo
