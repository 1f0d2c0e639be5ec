#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geometry/Mesh25D.h"

namespace varnelo {
namespace {

void ExpectResetExtents(const Mesh25D& mesh) {
  EXPECT_EQ(mesh.m_minX, 1.7976931348623157e+308);
  EXPECT_EQ(mesh.m_minY, 1.7976931348623157e+308);
  EXPECT_EQ(mesh.m_minZ, 1.7976931348623157e+308);
  EXPECT_EQ(mesh.m_maxX, -1.7976931348623157e+308);
  EXPECT_EQ(mesh.m_maxY, -1.7976931348623157e+308);
  EXPECT_EQ(mesh.m_maxZ, -1.7976931348623157e+308);
}

// One counter-clockwise face a(0,0) b(10,0) c(0,10) with its three initial edges.
struct OneFace : ::testing::Test {
  Mesh25D mesh;
  Vertex25D* a = mesh.AddVertex(0, 0, 1);
  Vertex25D* b = mesh.AddVertex(10, 0, 2);
  Vertex25D* c = mesh.AddVertex(0, 10, 3);
  Face25D* f = nullptr;
  void SetUp() override {
    f = mesh.AddFace(a, b, c);
    mesh.AddInitialEdges();
  }
};

TEST(Mesh25D, NewAndClearedMeshHasResetExtents) {
  Mesh25D mesh;
  ExpectResetExtents(mesh);
  mesh.Clear();
  EXPECT_TRUE(mesh.m_vertices.empty());
  mesh.m_minX = 5;
  mesh.AddVertex(1, 2, 3);
  mesh.Clear();
  EXPECT_TRUE(mesh.m_vertices.empty());
  ExpectResetExtents(mesh);
}

TEST(Mesh25D, AddVertexNumbersAndLeavesExtents) {
  Mesh25D mesh;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(mesh.AddVertex(i, i, i)->m_index, i);
  ExpectResetExtents(mesh);
  Vertex25D* queued = mesh.NewVertex(7, 8, 9);
  EXPECT_EQ(queued->m_index, kNoIndex);
  mesh.AppendVertex(queued);
  EXPECT_EQ(queued->m_index, 3);
  EXPECT_EQ(mesh.m_vertices[3], queued);
}

TEST_F(OneFace, InitialEdgesRunAroundTheFace) {
  ASSERT_EQ(mesh.m_edges.size(), 3u);
  const Vertex25D* ends[3][2] = {{a, b}, {b, c}, {c, a}};
  for (int i = 0; i < 3; ++i) {
    const Edge25D* e = f->m_e[i];
    EXPECT_EQ(e->m_index, i);
    EXPECT_EQ(e->m_start, ends[i][0]);
    EXPECT_EQ(e->m_end, ends[i][1]);
    EXPECT_EQ(e->m_leftFace, f);
    EXPECT_EQ(e->m_rightFace, nullptr);
    EXPECT_EQ(e->Segment().m_direction.x, ends[i][1]->x - ends[i][0]->x);
    EXPECT_EQ(e->Segment().m_direction.y, ends[i][1]->y - ends[i][0]->y);
  }
  EXPECT_EQ(f->m_index, 0);
  EXPECT_EQ(f->Triangle().m_b.x, 10.0);
  EXPECT_EQ(f->Triangle().m_c.y, 10.0);
}

TEST_F(OneFace, FindEdgeSlotReportsDirection) {
  bool reversed = true;
  EXPECT_EQ(f->FindEdgeSlot(1, reversed), 1);
  EXPECT_FALSE(reversed);

  // The same edge seen from a face on its right side runs against that face's order.
  Vertex25D* d = mesh.AddVertex(10, 10, 0);
  Face25D* g = mesh.AddFace(c, b, d);
  g->m_e = {f->m_e[1], f->m_e[1], f->m_e[1]};
  EXPECT_EQ(g->FindEdgeSlot(1, reversed), 0);
  EXPECT_TRUE(reversed);
  EXPECT_EQ(f->FindEdgeSlot(99, reversed), kNoIndex);
}

TEST_F(OneFace, EdgeOppositeVertex) {
  EXPECT_EQ(f->EdgeOppositeVertex(a->m_index), 1);
  EXPECT_EQ(f->EdgeOppositeVertex(b->m_index), 2);
  EXPECT_EQ(f->EdgeOppositeVertex(c->m_index), 0);
  EXPECT_EQ(f->EdgeOppositeVertex(42), kNoIndex);
}

TEST_F(OneFace, ReplaceFaceOnEdge) {
  Face25D* g = mesh.AddFace(a, b, c);
  EXPECT_TRUE(f->ReplaceFaceOnEdge(c, b, g));  // either direction names the side
  EXPECT_EQ(f->m_e[1]->m_leftFace, g);
  EXPECT_EQ(g->m_e[0], f->m_e[1]);

  // The side no longer names f: nothing to replace.
  Face25D* h = mesh.AddFace(a, b, c);
  EXPECT_FALSE(f->ReplaceFaceOnEdge(b, c, h));
  EXPECT_EQ(h->m_e[0], nullptr);

  // A pair that is not a side of the face changes nothing.
  Vertex25D* d = mesh.AddVertex(5, 5, 0);
  EXPECT_FALSE(f->ReplaceFaceOnEdge(a, d, h));
  EXPECT_EQ(f->m_e[0]->m_leftFace, f);
  EXPECT_EQ(h->m_e[0], nullptr);
}

TEST(Mesh25D, AddEdgeWithBothFaces) {
  Mesh25D mesh;
  Vertex25D* a = mesh.AddVertex(0, 0, 0);
  Vertex25D* b = mesh.AddVertex(1, 0, 0);
  Vertex25D* c = mesh.AddVertex(0, 1, 0);
  Face25D* f = mesh.AddFace(a, b, c);
  Face25D* g = mesh.AddFace(b, a, c);
  Edge25D* e = mesh.AddEdge(a, b, f, g);
  EXPECT_EQ(e->m_leftFace, f);
  EXPECT_EQ(e->m_rightFace, g);
  EXPECT_EQ(g->m_index, 1);
}

TEST(Mesh25D, ReorderVertexRecordsMovesRecordsButKeepsTheList) {
  Mesh25D mesh;
  for (int i = 0; i < 5; ++i) mesh.AddVertex(i, 10 * i, 100 * i);
  ASSERT_TRUE(mesh.ReorderVertexRecords({4, 2, 0, 1, 3}));
  ASSERT_EQ(mesh.m_vertices.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    const Vertex25D& v = *mesh.m_vertices[static_cast<std::size_t>(i)];
    EXPECT_EQ(v.x, i);
    EXPECT_EQ(v.y, 10 * i);
    EXPECT_EQ(v.z, 100 * i);
    EXPECT_EQ(v.m_index, i);
  }
  // The records were made anew in the given order: position 4 first, then 2, 0, 1, 3.
  EXPECT_LT(mesh.m_vertices[4], mesh.m_vertices[2]);
  EXPECT_LT(mesh.m_vertices[2], mesh.m_vertices[0]);
  EXPECT_LT(mesh.m_vertices[0], mesh.m_vertices[1]);
  EXPECT_LT(mesh.m_vertices[1], mesh.m_vertices[3]);
  mesh.AddVertex(9, 9, 9);  // the mesh goes on as before
  EXPECT_EQ(mesh.m_vertices.back()->m_index, 5);
}

TEST(Mesh25D, ReorderVertexRecordsRefusesWhatCouldLeavePointersBehind) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> order;
    bool withFace;
    bool withLooseRecord;
  };
  const Case cases[] = {
      {"not a permutation", {0, 0, 2}, false, false},
      {"too short", {0, 1}, false, false},
      {"position beyond the list", {0, 1, 3}, false, false},
      {"faces and edges point at the vertices", {2, 1, 0}, true, false},
      {"a record outside the list", {2, 1, 0}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh25D mesh;
    Vertex25D* a = mesh.AddVertex(0, 0, 0);
    Vertex25D* b = mesh.AddVertex(1, 0, 0);
    Vertex25D* d = mesh.AddVertex(0, 1, 0);
    if (c.withFace) {
      mesh.AddFace(a, b, d);
      mesh.AddInitialEdges();
    }
    if (c.withLooseRecord) mesh.NewVertex(5, 5, 5);
    const std::vector<Vertex25D*> before = mesh.m_vertices;
    EXPECT_FALSE(mesh.ReorderVertexRecords(c.order));
    EXPECT_EQ(mesh.m_vertices, before);
    EXPECT_EQ(mesh.m_vertices[1]->x, 1);
  }
}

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
// towards the filling, and a stopped filling adds nothing later.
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

  BlockCache::Release();
  BlockCache::StartFilling(20);
  BlockCache::StopFilling();
  const std::size_t made = BlockCache::Release();
  EXPECT_LE(made, 20u);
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
