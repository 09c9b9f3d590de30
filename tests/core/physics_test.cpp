/*
 * Checks the world step and the spatial queries against square bodies placed by hand. The fixture
 * enters each body in Physics::_units and, if it is physical, in a grid cell; a test then steps or
 * queries that world and compares the hits. Creation order matters, because it sets both the ids
 * and the order within the lists. Angles are in hundredths of a degree, so 9000 points along
 * positive y.
 */
#include "core/physics.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/rand.h"
#include "world_fixture.h"

namespace d2 {
namespace {

using PhysicsTest = WorldTest;

TEST_F(PhysicsTest, StepSkipsBodiesDestroyedEarlierInTheWalk) {
  Probe* a = Body(-1000, 0, 20);
  Probe* b = Body(0, 0, 20);
  Probe* c = Body(1000, 0, 20);
  // Destroying b before the walk reaches it must keep it from being updated in that same step.
  a->onUpdate = [b](Probe&) { b->Destroy(); };
  Physics::Update();
  EXPECT_EQ(a->updates, 1);
  EXPECT_EQ(b->updates, 0);
  EXPECT_EQ(c->updates, 1);
  EXPECT_EQ(b->removes, 1);
  ASSERT_EQ(Physics::_units.size(), 2u);
  EXPECT_EQ(Physics::_units[0], a);
  EXPECT_EQ(Physics::_units[1], c);
  // A further step must not call OnRemove on b again.
  Physics::Update();
  EXPECT_EQ(b->removes, 1);
}

TEST_F(PhysicsTest, RemovalKeepsOrderOfTheRest) {
  std::vector<Probe*> all;
  for (int i = 0; i < 6; ++i) all.push_back(Body(-2000 + 400 * i, 0, 20));
  all[1]->Destroy();
  all[4]->Destroy();
  // This one destroys itself during its own update, so that update still counts; 1 and 4 are gone
  // before theirs. 0, 2 and 3 remain, in that order.
  all[5]->onUpdate = [](Probe& self) { self.Destroy(); };
  Physics::Update();
  ASSERT_EQ(Physics::_units.size(), 3u);
  EXPECT_EQ(Physics::_units[0], all[0]);
  EXPECT_EQ(Physics::_units[1], all[2]);
  EXPECT_EQ(Physics::_units[2], all[3]);
  EXPECT_EQ(all[5]->updates, 1);
  EXPECT_EQ(all[5]->removes, 1);
}

TEST_F(PhysicsTest, ExistFollowsPhysics) {
  Probe* p = Body(0, 0, 20);
  Probe* n = Body(300, 0, 20, 0, 0, 1, false);
  EXPECT_TRUE(Physics::Exist(p->_id));
  EXPECT_FALSE(Physics::Exist(n->_id));
  p->RemovePhysics();
  EXPECT_FALSE(Physics::Exist(p->_id));
  p->RemovePhysics();
  EXPECT_FALSE(Physics::Exist(p->_id));
  EXPECT_FALSE(Physics::Exist(12345678));
  EXPECT_FALSE(Physics::Exist(-1));
}

TEST_F(PhysicsTest, LinecastFindsFirstInCellOrderNotNearest) {
  // Both bodies lie in the cell from x 200 to 400, so the one created first wins although 220 is
  // nearer. Its near edge is 380 - 10 = 370.
  Probe* far = Body(380, 0, 20);
  Body(220, 0, 20);
  Vector collision;
  EXPECT_EQ(Physics::Linecast(Vector(0, 0), Vector(1000, 0), 1, collision), far);
  EXPECT_TRUE(collision.Equal(Vector(370, 0))) << collision.ToString();
}

TEST_F(PhysicsTest, LinecastMissCases) {
  Body(380, 0, 20);
  // A miss leaves the collision point untouched, which the last check proves with these values.
  Vector collision(7, 7);
  EXPECT_EQ(Physics::Linecast(Vector(0, 0), Vector(0, 0), 1, collision), nullptr);
  EXPECT_EQ(Physics::Linecast(Vector(0, 0), Vector(1000, 0), 2, collision), nullptr);
  EXPECT_EQ(Physics::Linecast(Vector(0, 0), Vector(1000, 0), 0, collision), nullptr);
  EXPECT_EQ(Physics::Linecast(Vector(380, 0), Vector(1000, 0), 1, collision), nullptr)
      << "a segment starting inside a box does not hit it";
  EXPECT_TRUE(collision.Equal(Vector(7, 7)));
}

TEST_F(PhysicsTest, LinecastTestsOnlyBodiesCentredInTheRectangle) {
  // Centre in cell (12, 21); its box reaches down into row 20, the segment's row.
  Body(-150, 210, 60);
  Vector collision;
  EXPECT_EQ(Physics::Linecast(Vector(-190, 190), Vector(-100, 190), 1, collision), nullptr);
  // Once the segment's rectangle includes the body's cell, it is hit.
  EXPECT_NE(Physics::Linecast(Vector(-190, 190), Vector(-100, 230), 1, collision), nullptr);
}

TEST_F(PhysicsTest, RaycastUsesRotatedEnd) {
  Probe* target = Body(0, 500, 40);
  Vector collision;
  EXPECT_EQ(Physics::Raycast(Vector(0, 0), 9000, 1000, 1, collision), target);
  EXPECT_TRUE(collision.Equal(Vector(0, 480)));
  // The box starts at 500 - 20 = 480, so a ray of 479 ends one short.
  EXPECT_EQ(Physics::Raycast(Vector(0, 0), 9000, 479, 1, collision), nullptr);
  EXPECT_EQ(Physics::Raycast(Vector(0, 0), 27000, 1000, 1, collision), nullptr);
}

TEST_F(PhysicsTest, OverlapCirclePreciseMeasuresToNearEdge) {
  Probe* box = Body(120, 0, 60);
  // The stale entries show that the query empties the list before filling it.
  std::vector<Unit*> ret{box, box};
  struct Row {
    int radius;
    bool found;
  };
  for (const Row r : {Row{100, true}, Row{90, true}, Row{89, false}, Row{120, true}}) {
    Physics::OverlapCirclePrecise(Vector(0, 0), r.radius, 1, ret);
    EXPECT_EQ(ret.size(), r.found ? 1u : 0u) << r.radius;
  }
  Physics::OverlapCirclePrecise(Vector(0, 0), 500, 2, ret);
  EXPECT_TRUE(ret.empty());
}

TEST_F(PhysicsTest, OverlapCircleUsesCentres) {
  // Its near edge, 90, is within the radius, but its centre at 120 is not.
  Body(120, 0, 60);
  Probe* near = Body(0, 50, 20);
  std::vector<Unit*> ret;
  Physics::OverlapCircle(Vector(0, 0), 100, 1, ret);
  ASSERT_EQ(ret.size(), 1u);
  EXPECT_EQ(ret[0], near);
}

TEST_F(PhysicsTest, OverlapDonutSortsByDistanceThenId) {
  Probe* a = Body(0, 300, 20);   // distance 300
  Probe* b = Body(300, 0, 20);   // distance 300, larger id
  Probe* c = Body(0, -200, 20);  // distance 200
  Body(0, 50, 20);                  // inside the hole
  Body(900, 0, 20);                 // outside
  std::vector<Unit*> ret;
  Physics::OverlapDonut(Vector(0, 0), 100, 400, 1, ret);
  ASSERT_EQ(ret.size(), 3u);
  EXPECT_EQ(ret[0], c);
  EXPECT_EQ(ret[1], a);
  EXPECT_EQ(ret[2], b);
  // The query leaves the squared distance on the unit, here 300 * 300.
  EXPECT_EQ(a->_distancePow2, 90000);
}

TEST_F(PhysicsTest, LookRotation) {
  EXPECT_EQ(Physics::LookRotation(Vector(5, 5), Vector(5, 5)), 0);
  EXPECT_EQ(Physics::LookRotation(Vector(0, 0), Vector(0, 10)), 9000);
  // The angle runs from the first point to the second: direction (-10, -10) is 225 degrees.
  EXPECT_EQ(Physics::LookRotation(Vector(10, 10), Vector(0, 0)), 22500);
}

// Each thread has its own world, grid and random cursor, so independent
// battles can run side by side.
TEST_F(PhysicsTest, WorldStateIsPerThread) {
  Body(0, 0, 20);
  Rand::Init(5);
  // Starting at 99 tells a real zero from a value the thread never wrote; the join comes before
  // the reads.
  size_t otherUnits = 99;
  size_t otherCell = 99;
  int otherDraw = 0;
  std::thread other([&] {
    otherUnits = Physics::_units.size();
    otherCell = Grid::GetCell(Vector(0, 0))->_units.size();
    Rand::Init(0);
    otherDraw = Rand::Next();
  });
  other.join();
  EXPECT_EQ(otherUnits, 0u);
  EXPECT_EQ(otherCell, 0u);
  EXPECT_EQ(otherDraw, 2043575617);
  EXPECT_EQ(Rand::_index, 5);
  EXPECT_EQ(Physics::_units.size(), 1u);
}

}  // namespace
}  // namespace d2
