/*
 * Builds small meshes by hand and checks how their vertices, edges and faces are numbered, linked,
 * moved and cleared. A face is made in two steps, AddFace for the record and LinkInitialEdges for
 * its three sides, and the fixture runs both before each of its tests. The later tests guard two
 * rules: vertex records move only while nothing else can point at them, and a change to a mesh
 * gives it a new revision.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "geometry/Mesh25D.h"

namespace varnelo {
namespace {

// The empty state is inverted, with the largest double as minimum and its negative as maximum, so
// that the first point compared with it replaces both.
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
  // AddFace alone leaves the edge slots null; linking fills slot 0 with a-b, slot 1 with b-c and
  // slot 2 with c-a.
  void SetUp() override {
    f = mesh.AddFace(a, b, c);
    mesh.LinkInitialEdges(*f);
  }
};

TEST(Mesh25D, NewAndClearedMeshHasResetExtents) {
  Mesh25D mesh;
  ExpectResetExtents(mesh);
  mesh.Clear();
  EXPECT_TRUE(mesh.m_vertices.empty());
  // Set by hand, because AddVertex does not touch the extents and Clear would otherwise have
  // nothing to reset.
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
  // NewVertex makes a record without an index; AppendVertex puts it in the list and gives it the
  // next position, 3 after 0 to 2.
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
}

TEST_F(OneFace, FindEdgeSlotReportsDirection) {
  bool reversed = true;
  EXPECT_EQ(f->FindEdgeSlot(f->m_e[1], reversed), 1);
  EXPECT_FALSE(reversed);

  // The same edge seen from a face on its right side runs against that face's order.
  Vertex25D* d = mesh.AddVertex(10, 10, 0);
  Face25D* g = mesh.AddFace(c, b, d);
  // g runs from c to b while the edge runs from b to c, hence reversed. With the edge in all three
  // slots, the answer 0 shows that the first match wins.
  g->m_e = {f->m_e[1], f->m_e[1], f->m_e[1]};
  EXPECT_EQ(g->FindEdgeSlot(f->m_e[1], reversed), 0);
  EXPECT_TRUE(reversed);
  const Edge25D* elsewhere = mesh.AddEdge(b, d, g);
  EXPECT_EQ(f->FindEdgeSlot(elsewhere, reversed), kNoIndex);
}

TEST_F(OneFace, EdgeOppositeVertex) {
  // Slot i joins corners i and i+1, so the side facing corner i is slot (i+1) % 3: a gives 1, b
  // gives 2 and c wraps round to 0.
  EXPECT_EQ(f->EdgeOppositeVertex(a), 1);
  EXPECT_EQ(f->EdgeOppositeVertex(b), 2);
  EXPECT_EQ(f->EdgeOppositeVertex(c), 0);
  const Vertex25D* d = mesh.AddVertex(10, 10, 0);
  EXPECT_EQ(f->EdgeOppositeVertex(d), kNoIndex);
}

TEST_F(OneFace, ReplaceFaceOnEdge) {
  Face25D* g = mesh.AddFace(a, b, c);
  // On success the side of the edge that named f names g, and the edge is entered in g's slot 0,
  // although b-c is g's second side. f keeps its own pointer to the edge.
  EXPECT_TRUE(f->ReplaceFaceOnEdge(c, b, g));  // either direction names the side
  EXPECT_EQ(f->m_e[1]->m_leftFace, g);
  EXPECT_EQ(g->m_e[0], f->m_e[1]);

  // The side no longer names f: nothing to replace.
  Face25D* h = mesh.AddFace(a, b, c);
  // Edge b-c now has g on its left and no face on its right, so the call fails and must leave h's
  // slots as they were.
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
  // Each entry is a list position, and its place in the argument is the record's new place in
  // memory. List positions and m_index stay the same, so an index taken before the call still
  // finds its vertex; a pointer does not.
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
      mesh.LinkInitialEdges(*mesh.AddFace(a, b, d));
    }
    // A record that was never appended has no list position, so no order can say where it goes,
    // and a pointer to it would be left behind.
    if (c.withLooseRecord) mesh.NewVertex(5, 5, 5);
    // The pointers are compared, not just the coordinates: a refusal has to come before any record
    // moves.
    const std::vector<Vertex25D*> before = mesh.m_vertices;
    EXPECT_FALSE(mesh.ReorderVertexRecords(c.order));
    EXPECT_EQ(mesh.m_vertices, before);
    EXPECT_EQ(mesh.m_vertices[1]->x, 1);
  }
}

// Every change gives the mesh a revision it has not had, and no other mesh has had: a
// cache keyed on it cannot mistake a rebuilt mesh for the one it was made from, even when
// the new build has as many faces and its records lie where the old ones were.
TEST(Mesh25D, EveryChangeGivesARevisionNoMeshHadBefore) {
  Mesh25D mesh;
  Mesh25D other;
  std::set<std::uint64_t> seen = {mesh.Revision(), other.Revision()};
  EXPECT_EQ(seen.size(), 2u) << "two new meshes";
  // The set holds revisions seen from both meshes, and insert reports false for one already there,
  // so a single check catches repeats as well as clashes.
  const auto expectNew = [&](const char* change) {
    EXPECT_TRUE(seen.insert(mesh.Revision()).second) << change;
  };
  Vertex25D* a = mesh.AddVertex(0, 0, 1);
  expectNew("AddVertex");
  Vertex25D* b = mesh.NewVertex(1, 0, 2);
  expectNew("NewVertex");
  mesh.AppendVertex(b);
  expectNew("AppendVertex");
  Vertex25D* c = mesh.AddVertex(0, 1, 3);
  Face25D* f = mesh.AddFace(a, b, c);
  expectNew("AddFace");
  mesh.LinkInitialEdges(*f);
  expectNew("LinkInitialEdges");
  mesh.ReleaseFace(mesh.NewFace(a, b, c));
  expectNew("NewFace and ReleaseFace");
  mesh.MarkChanged();
  expectNew("MarkChanged");
  mesh.Swap(other);
  expectNew("Swap");
  // A swap must renew both meshes, since each now holds what the other held under its old
  // revision.
  EXPECT_TRUE(seen.insert(other.Revision()).second) << "Swap, the other mesh";
  other.Swap(mesh);
  expectNew("Swap back");

  // The same build again after Clear: the same counts, the records likely where they were.
  const std::size_t faces = mesh.m_faces.size();
  mesh.Clear();
  expectNew("Clear");
  // Only the heights differ from the first build (7, 8, 9 against 1, 2, 3), a change that counts
  // and plan positions cannot show.
  Vertex25D* a2 = mesh.AddVertex(0, 0, 7);
  Vertex25D* b2 = mesh.AddVertex(1, 0, 8);
  Vertex25D* c2 = mesh.AddVertex(0, 1, 9);
  mesh.AddFace(a2, b2, c2);
  EXPECT_EQ(mesh.m_faces.size(), faces);
  EXPECT_TRUE(seen.insert(mesh.Revision()).second) << "the rebuilt mesh";
}

TEST(Mesh25D, ReorderingVertexRecordsIsAChange) {
  Mesh25D mesh;
  for (int i = 0; i < 3; ++i) mesh.AddVertex(i, i, i);
  const std::uint64_t before = mesh.Revision();
  ASSERT_TRUE(mesh.ReorderVertexRecords({2, 0, 1}));
  EXPECT_NE(mesh.Revision(), before);
  const std::uint64_t reordered = mesh.Revision();
  EXPECT_FALSE(mesh.ReorderVertexRecords({0, 0, 0}));
  EXPECT_EQ(mesh.Revision(), reordered) << "a refused reorder changes nothing";
}

}  // namespace
}  // namespace varnelo
