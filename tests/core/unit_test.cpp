/*
 * Checks how bodies move, push, separate and change cells. Move resolves contact by weight: a
 * heavier body blocks the mover, while an equal or lighter one can be pushed. It reports through
 * the static lists Unit::_collided and Unit::_moved. A body created on top of others is shifted
 * until it is free or the passes run out. Tests that loop over several layouts clear Grid and
 * Physics per row, while the fixture keeps the old bodies alive until the test ends.
 */
#include "core/unit.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "world_fixture.h"

namespace d2 {
namespace {

using UnitTest = WorldTest;

TEST_F(UnitTest, BlockedByHeavierBodyReportsBlockerOnlyWhenHeadingThere) {
  struct Row {
    int heading;
    bool reported;
  };
  // The blocker lies towards positive y, so heading 9000 faces it and 27000 faces away. The mover
  // is stopped in both cases; only the report differs.
  for (const Row r : {Row{9000, true}, Row{27000, false}}) {
    Grid::Clear();
    Physics::Clear();
    Probe* mover = Body(0, 0, 40, 1, r.heading);
    Probe* blocker = Body(0, 40, 40, 2);
    mover->Move(Vector(0, 5));
    EXPECT_TRUE(mover->_pos.Equal(Vector(0, 0))) << mover->_pos.ToString();
    EXPECT_TRUE(blocker->_pos.Equal(Vector(0, 40)));
    ASSERT_EQ(Unit::_collided.size(), r.reported ? 1u : 0u) << r.heading;
    if (r.reported) {
      EXPECT_EQ(Unit::_collided[0], blocker);
    }
    EXPECT_TRUE(Unit::_moved.empty());
  }
}

TEST_F(UnitTest, PushingAnEqualBodyWithSlide) {
  Probe* mover = Body(0, 0, 40, 1, 9000);
  Probe* other = Body(0, 40, 40, 1);
  mover->Move(Vector(0, 5));
  // The other body is listed here although this first move leaves it in place.
  ASSERT_EQ(Unit::_moved.size(), 1u);
  EXPECT_EQ(Unit::_moved[0], other);
  EXPECT_TRUE(other->_pos.Equal(Vector(0, 40))) << "the mover's old box only touched it";
  EXPECT_TRUE(mover->_pos.Equal(Vector(0, 5)));
  mover->Move(Vector(0, 5));
  EXPECT_TRUE(mover->_pos.Equal(Vector(0, 10)));
  // The mover's old box now reaches 5 + 20 = 25 and overlaps the other from 20. The push sets them
  // edge to edge at 10 + 20 + 20 = 50, with a slide of 2 on x.
  EXPECT_TRUE(other->_pos.Equal(Vector(-2, 50))) << other->_pos.ToString();
  EXPECT_EQ(other->_aabb._minY, 30);
}

TEST_F(UnitTest, LighterBodyIsPushedOutAlongTheLargerOffset) {
  // The axis follows the pushed body's offset from the mover's new position;
  // the body lands edge to edge and slides by two on the other axis.
  struct Row {
    int x, y, ex, ey;
  };
  // From the mover at (40, 0), the first row's offset is (1, 10), so y is the push axis: y becomes
  // 0 + 40 and x slides from 41 to 43. In the second the offset is (10, 3), so x becomes 40 + 40 =
  // 80 and y goes from 3 to 5.
  for (const Row r : {Row{41, 10, 43, 40}, Row{50, 3, 80, 5}, Row{50, -3, 80, -5}}) {
    Grid::Clear();
    Physics::Clear();
    Probe* mover = Body(0, 0, 40, 5, 0);
    Probe* light = Body(r.x, r.y, 40, 1);
    // The first move only creates the overlap, since the old box ended at x 20, short of the light
    // body. The second one pushes.
    mover->Move(Vector(20, 0));
    mover->Move(Vector(20, 0));
    EXPECT_TRUE(light->_pos.Equal(Vector(r.ex, r.ey))) << light->_pos.ToString();
    EXPECT_TRUE(mover->_pos.Equal(Vector(40, 0)));
  }
}

TEST_F(UnitTest, MovesEndOnTheFieldEdge) {
  struct Row {
    int x, y, dx, dy, ex, ey;
  };
  // It is the centre that stops on the edge, at x 2600 or y 4000, so half of the body may stick
  // out.
  const Row rows[] = {
      {2590, 0, 50, 0, 2600, 0},     {-2590, 0, -50, 0, -2600, 0},
      {0, 3990, 0, 50, 0, 4000},     {0, -3990, 0, -50, 0, -4000},
      {2590, 3990, 50, 50, 2600, 4000},
  };
  for (const Row& r : rows) {
    Probe* b = Body(r.x, r.y, 20);
    b->Move(Vector(r.dx, r.dy));
    EXPECT_TRUE(b->_pos.Equal(Vector(r.ex, r.ey))) << b->_pos.ToString();
    // The stored cell must agree with the clamped position, not with the one the move asked for.
    EXPECT_EQ(b->getCell(), Grid::GetCell(b->_pos));
    b->RemovePhysics();
  }
}

TEST_F(UnitTest, CreatedOnTopOfAnotherMovesLeft) {
  Body(100, 100, 40);
  Probe* b = Body(100, 100, 40);
  // One body width to the left, 100 - 40 = 60, the two boxes just touch.
  EXPECT_TRUE(b->_pos.Equal(Vector(60, 100))) << b->_pos.ToString();
  EXPECT_EQ(b->getCell(), Grid::GetCell(b->_pos));
  ASSERT_EQ(b->getCell()->_units.back(), b);
}

TEST_F(UnitTest, CreatedBetweenUpperAndLowerEscapesTowardsCentreLine) {
  struct Row {
    int x;
    int expectedX;
  };
  for (const Row r : {Row{500, 460}, Row{-500, -460}, Row{0, 40}}) {
    Grid::Clear();
    Physics::Clear();
    // The neighbours cover y 10 to 50 and -50 to -10, so the new box, -20 to 20, overlaps both and
    // has to leave sideways. On the centre line itself it goes right.
    Body(r.x, 30, 40);
    Body(r.x, -30, 40);
    Probe* b = Body(r.x, 0, 40);
    EXPECT_TRUE(b->_pos.Equal(Vector(r.expectedX, 0))) << r.x << " -> " << b->_pos.ToString();
  }
}

TEST_F(UnitTest, CreationSeparationStopsAfterFivePasses) {
  // A row of touching bodies at 0, -40, -80, ...: a body created on the first
  // one steps one body-width left per pass and stops after the fifth pass,
  // however long the row, overlapping the sixth body if there is one.
  struct Row {
    int rowLength;
    bool overlapLeft;
  };
  for (const Row r : {Row{5, false}, Row{6, true}, Row{8, true}}) {
    Grid::Clear();
    Physics::Clear();
    std::vector<Probe*> row;
    // Touching edges do not count as overlap, so the row's own bodies stay where they are put.
    for (int i = 0; i < r.rowLength; ++i) row.push_back(Body(-40 * i, 0, 40));
    Probe* b = Body(0, 0, 40);
    EXPECT_TRUE(b->_pos.Equal(Vector(-200, 0))) << r.rowLength << ": " << b->_pos.ToString();
    bool overlaps = false;
    // After five steps the new box spans -220 to -180. The fifth body, at -160, only touches it; a
    // sixth, at -200, coincides with it.
    for (Probe* u : row) overlaps = overlaps || b->_aabb.CheckOverlap(u->_aabb);
    EXPECT_EQ(overlaps, r.overlapLeft) << r.rowLength;
  }
}

TEST_F(UnitTest, NonPhysicalBodiesStayOutOfTheGrid) {
  Body(0, 0, 40);
  Probe* shell = Body(0, 0, 10, 0, 0, 1, false);
  EXPECT_EQ(shell->getCell(), nullptr);
  EXPECT_TRUE(shell->_pos.Equal(Vector(0, 0)));
  EXPECT_EQ(Grid::GetCell(Vector(0, 0))->_units.size(), 1u);
  // It is still listed for the world step, though it has no cell and pushes nothing aside.
  EXPECT_EQ(Physics::_units.size(), 2u);
}

TEST_F(UnitTest, Rotate) {
  struct Row {
    int start, turn, expected;
  };
  // A full turn is 36000 and results stay within 0 to 35999: 35950 + 100 wraps to 50, and 50 - 100
  // wraps to 35950.
  const Row rows[] = {{35950, 100, 50}, {50, -100, 35950}, {0, 0, 0}, {0, 35999, 35999}, {35999, -35999, 0}};
  for (const Row& r : rows) {
    Probe b;
    b._rotation = r.start;
    b.Rotate(r.turn);
    EXPECT_EQ(b._rotation, r.expected);
    int turret = r.start;
    // The static form turns a bare angle in place and must agree with the member form.
    Unit::Rotate(turret, r.turn);
    EXPECT_EQ(turret, r.expected);
  }
}

TEST_F(UnitTest, RemovePhysicsLeavesCellOnce) {
  Probe* a = Body(0, 0, 20);
  Probe* b = Body(50, 0, 20);
  Cell* cell = a->getCell();
  ASSERT_EQ(cell, b->getCell());
  a->RemovePhysics();
  ASSERT_EQ(cell->_units.size(), 1u);
  EXPECT_EQ(cell->_units[0], b);
  // A repeated removal must not take b, the remaining body, out of the cell.
  a->RemovePhysics();
  EXPECT_EQ(cell->_units.size(), 1u);
  EXPECT_FALSE(a->_physics);
}

TEST_F(UnitTest, CellChangesAppendInPostMoveOrder) {
  Probe* a = Body(190, 0, 20);
  Probe* b = Body(190, 100, 20);
  Probe* c = Body(250, 50, 20);  // already in the target cell
  // b crosses x 200 before a does, so it is appended first despite its larger id. This order is
  // visible outside, because a linecast returns the first hit in cell order.
  b->Move(Vector(20, 0));
  a->Move(Vector(20, 0));
  Cell* target = Grid::GetCell(Vector(210, 0));
  ASSERT_EQ(target->_units.size(), 3u);
  EXPECT_EQ(target->_units[0], c);
  EXPECT_EQ(target->_units[1], b);
  EXPECT_EQ(target->_units[2], a);
  EXPECT_TRUE(Grid::GetCell(Vector(190, 0))->_units.empty());
}

TEST_F(UnitTest, CompareDistanceThenId) {
  Probe x;
  Probe y;
  x._id = 1;
  y._id = 2;
  x._distancePow2 = 10;
  y._distancePow2 = 4;
  EXPECT_GT(Unit::CompareDistancePow2(&x, &y), 0);
  // With equal distances the smaller id sorts first, which keeps the order definite.
  y._distancePow2 = 10;
  EXPECT_LT(Unit::CompareDistancePow2(&x, &y), 0);
  EXPECT_TRUE(x.Equals(&x));
  EXPECT_FALSE(x.Equals(&y));
  EXPECT_FALSE(x.Equals(nullptr));
}

TEST_F(UnitTest, TouchingCellsAreTheNeighboursWhoseBoundsTheBoxTouches) {
  // Bodies of mixed sizes all over the field and beyond its edges (a body
  // made there keeps its place), so that cells on every border and corner
  // have bounds reaching into their neighbours.
  std::mt19937 random(7);
  for (int i = 0; i < 1500; ++i) {
    const int x = std::uniform_int_distribution<int>(-2700, 2700)(random);
    const int y = std::uniform_int_distribution<int>(-4100, 4100)(random);
    Body(x, y, std::uniform_int_distribution<int>(1, 8)(random) * 25);
  }
  // Query boxes of every size around points on and between cell borders.
  for (int x = -2650; x <= 2650; x += 50) {
    for (int y = -4050; y <= 4050; y += 50) {
      for (int size : {2, 50, 150, 260}) {
        AABB box;
        box.Init(size, size);
        // The box is set off from the query point, so it does not reach equally far to both sides.
        box.Set(Vector(x + 7, y - 3));
        const Vector pos(x, y);
        std::vector<const Cell*> expected;
        for (const Cell* cell : Grid::Around(pos)) {
          const CellBox b = cell->Bounds();
          // The plain comparison that the mask is held against; equal edges count as touching.
          if (box._maxX >= b._minX && box._minX <= b._maxX && box._maxY >= b._minY && box._minY <= b._maxY) {
            expected.push_back(cell);
          }
        }
        std::vector<const Cell*> found;
        const Grid::Touching touching = Grid::TouchingAround(pos, box);
        // Bit n of the mask stands for cells[n]. Reading the bits upwards must give the same cells
        // in the same order as Around, because the two lists are compared element by element.
        for (unsigned bit = 0; bit < 9; ++bit) {
          if ((touching.mask >> bit & 1) == 0) continue;
          ASSERT_NE(touching.cells[bit], nullptr) << "a cell off the grid is never touched";
          found.push_back(touching.cells[bit]);
        }
        ASSERT_EQ(touching.mask >> 9, 0u);
        ASSERT_EQ(found, expected) << "at " << x << "," << y << " size " << size;
      }
    }
  }
}

}  // namespace
}  // namespace d2
