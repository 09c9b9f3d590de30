/*
 * Checks the grid's point-to-cell mapping, the member lists each cell keeps, the order in which
 * cell queries answer, and the box and segment intersection rules. Most tests compare against
 * tables of hand-worked results, many at exact borders; the cell test runs random operations
 * beside a plain vector that serves as the model. Query results are compared in order, so changing
 * a loop's direction or nesting fails here even when the same cells are found. The grid is static
 * and shared, so the test that fills a cell clears the grid before and after.
 */
#include "core/grid.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "core/intersect.h"
#include "core/unit.h"

namespace d2 {
namespace {

using Cells = std::vector<std::pair<int, int>>;

// Keeps the order of the input, so comparing two results checks sequence and duplicates as well as
// membership.
Cells Indices(const std::vector<Cell*>& cells) {
  Cells out;
  for (const Cell* c : cells) out.emplace_back(c->_x, c->_y);
  return out;
}

TEST(GridCellIdx, Cases) {
  struct Row {
    int px, py, x, y;
  };
  // Cells are 200 wide and start at (-2600, -4000), so x = 0 gives 2600 / 200 = 13 and y = 0 gives
  // 4000 / 200 = 20. The border falls between -2401 (199 / 200 = 0) and -2400 (200 / 200 = 1).
  // Points outside are clamped to the edge cells: x = 2600 would give 26 but answers 25.
  const Row rows[] = {
      {-2600, -4000, 0, 0}, {2600, 4000, 25, 39}, {0, 0, 13, 20},     {-2401, 0, 0, 20},
      {-2400, 0, 1, 20},    {-9000, 9000, 0, 39}, {2599, 3999, 25, 39}, {-2601, -4001, 0, 0},
  };
  for (const Row& r : rows) {
    int x;
    int y;
    Grid::GetCellIdx(Vector(r.px, r.py), x, y);
    EXPECT_EQ(x, r.x) << r.px << "," << r.py;
    EXPECT_EQ(y, r.y) << r.px << "," << r.py;
    const Cell* cell = Grid::GetCell(Vector(r.px, r.py));
    EXPECT_EQ(cell, Grid::CellAt(r.x, r.y));
  }
}

// A cell's lists against a plain model through random joins, leaves (from
// anywhere in the list, lane and quad borders included) and box changes:
// members in joining order, each box in its lane, empty lanes after the
// last, and bounds that hold every box and are empty with the cell.
TEST(GridCell, ListsFollowJoinsLeavesAndBoxChanges) {
  Grid::Clear();
  Cell& cell = *Grid::CellAt(4, 9);
  std::mt19937 random(11);
  // Owns each unit until the test ends, even after it leaves the cell, and its size gives the ids,
  // which therefore never repeat.
  std::vector<std::unique_ptr<Unit>> made;
  std::vector<Unit*> model;
  auto box = [](const Unit* u) { return CellBox{u->_aabb._minX, u->_aabb._minY, u->_aabb._maxX, u->_aabb._maxY}; };
  auto place = [&random](Unit* u) {
    // Positions stay near the origin, far from the area of cell (4, 9), so the cell has to store
    // the boxes it is given without checking that they belong there. SetAABB comes last, after
    // both the size and the position have changed.
    u->_aabb.Init(std::uniform_int_distribution<int>(1, 9)(random) * 10, 30);
    u->_pos.Set(std::uniform_int_distribution<int>(-300, 300)(random), std::uniform_int_distribution<int>(-300, 300)(random));
    u->SetAABB();
  };
  for (int step = 0; step < 4000; ++step) {
    const int action = std::uniform_int_distribution<int>(0, 9)(random);
    // Below 40 members a step adds with 6 chances in 10 and removes with 2; from 40 on both have
    // 4. The list therefore grows to about 40 and then drifts, crossing lane borders both ways. An
    // empty model forces an add, since the other branches need a member to pick.
    if (model.empty() || action < 4 || (model.size() < 40 && action < 6)) {
      made.push_back(std::make_unique<Unit>());
      Unit* u = made.back().get();
      u->_id = static_cast<int>(made.size());
      place(u);
      cell.Add(u);
      model.push_back(u);
    } else if (action < 8) {
      const size_t k = std::uniform_int_distribution<size_t>(0, model.size() - 1)(random);
      cell.Remove(model[k]);
      // Erasing keeps the order of the rest, so a cell that filled the gap with its last member
      // would fail the comparison below.
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(k));
    } else {
      Unit* u = model[std::uniform_int_distribution<size_t>(0, model.size() - 1)(random)];
      place(u);
      // The cell holds its own copy of each box, which is out of date from the move until this
      // call.
      cell.UpdateBox(u);
    }
    ASSERT_EQ(cell._units, model) << "step " << step;
    ASSERT_EQ(cell._ids.size(), model.size());
    // Four boxes share one element, rounded up: 5 members need (5 + 3) / 4 = 2 elements, and none
    // need 0.
    ASSERT_EQ(cell._boxes.size(), (model.size() + 3) / 4);
    const CellBox bounds = cell.Bounds();
    for (size_t k = 0; k < model.size(); ++k) {
      ASSERT_EQ(cell._ids[k], model[k]->_id);
      const CellBox b = cell.BoxAt(k);
      const CellBox want = box(model[k]);
      ASSERT_TRUE(b._minX == want._minX && b._minY == want._minY && b._maxX == want._maxX && b._maxY == want._maxY)
          << "step " << step << " slot " << k;
      // Bounds need only contain every box; they may be wider than the tightest fit.
      ASSERT_TRUE(bounds._minX <= b._minX && bounds._minY <= b._minY && bounds._maxX >= b._maxX &&
                  bounds._maxY >= b._maxY)
          << "step " << step << " slot " << k;
    }
    // Unused lanes of the last element hold an inverted box, which overlaps nothing and leaves a
    // running minimum or maximum unchanged. With 5 members these are slots 5 to 7.
    for (size_t k = model.size(); k < cell._boxes.size() * 4; ++k) {
      const CellBox b = cell.BoxAt(k);
      ASSERT_TRUE(b._minX == INT32_MAX && b._minY == INT32_MAX && b._maxX == INT32_MIN && b._maxY == INT32_MIN)
          << "an empty lane at step " << step << " slot " << k;
    }
    if (model.empty()) {
      ASSERT_TRUE(bounds._minX == INT32_MAX && bounds._maxX == INT32_MIN) << "an empty cell keeps bounds, step " << step;
    }
  }
  // The cell holds raw pointers, so it is emptied before the units are destroyed on return.
  Grid::Clear();
}

// The cell itself comes first, then its neighbours by rising x and, within a column, rising y.
// Those outside the grid are left out, so a corner gives 4 cells and an edge 6.
TEST(GridCellList, NeighbourOrder) {
  std::vector<Cell*> ret;
  Grid::GetCellList(Vector(-2600, -4000), ret);
  EXPECT_EQ(Indices(ret), (Cells{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
  Grid::GetCellList(Vector(0, 0), ret);
  EXPECT_EQ(Indices(ret),
            (Cells{{13, 20}, {12, 19}, {12, 20}, {12, 21}, {13, 19}, {13, 21}, {14, 19}, {14, 20}, {14, 21}}));
  Grid::GetCellList(Grid::CellAt(25, 20), ret);
  EXPECT_EQ(Indices(ret), (Cells{{25, 20}, {24, 19}, {24, 20}, {24, 21}, {25, 19}, {25, 21}}));
  // The coordinate form appends without clearing.
  Grid::GetCellList(0, 39, ret);
  // The corner adds 3 cells, not the 4 a position query gives there, because this form leaves out
  // the cell itself.
  EXPECT_EQ(ret.size(), 6u + 3u);
}

TEST(GridCellList, SegmentRectangleOrder) {
  std::vector<Cell*> ret;
  // The end point lies in cell (18, 21), and all 6 by 2 cells of the rectangle are returned, not
  // just those the segment crosses.
  Grid::GetCellList(Vector(0, 0), Vector(1000, 200), ret);
  Cells expected;
  for (int i = 13; i <= 18; ++i) {
    expected.emplace_back(i, 20);
    expected.emplace_back(i, 21);
  }
  EXPECT_EQ(Indices(ret), expected);

  Grid::GetCellList(Vector(0, 0), Vector(-400, -400), ret);
  // Both directions change by 400 here, and the tie makes y the outer loop. Each runs from the
  // start cell towards the end cell, here downwards.
  EXPECT_EQ(Indices(ret), (Cells{{13, 20}, {12, 20}, {11, 20}, {13, 19}, {12, 19}, {11, 19}, {13, 18},
                                 {12, 18}, {11, 18}}));

  Grid::GetCellList(Vector(10, 10), Vector(20, 20), ret);
  EXPECT_EQ(Indices(ret), (Cells{{13, 20}}));

  // Column-major descending when x changes more.
  Grid::GetCellList(Vector(0, 0), Vector(-600, 200), ret);
  EXPECT_EQ(Indices(ret), (Cells{{13, 20}, {13, 21}, {12, 20}, {12, 21}, {11, 20}, {11, 21}, {10, 20}, {10, 21}}));
}

TEST(GridCellList, RectangleAndEmptyRectangle) {
  std::vector<Cell*> ret;
  Grid::GetCellRectList(Vector(-100, -100), Vector(250, 100), ret);
  EXPECT_EQ(Indices(ret), (Cells{{12, 19}, {12, 20}, {13, 19}, {13, 20}, {14, 19}, {14, 20}}));
  // The first corner's x is greater than the second's, so no column qualifies. The result must
  // also lose the six cells of the previous call.
  Grid::GetCellRectList(Vector(500, 0), Vector(0, 0), ret);
  EXPECT_TRUE(ret.empty());
}

// Half sizes are whole numbers: 25 / 2 = 12 gives a width of 24, and 41 / 2 = 20 a height of 40.
TEST(Aabb, HalvesTruncateAndTouchingRules) {
  AABB a;
  a.Init(25, 41);
  a.Set(Vector(0, 0));
  EXPECT_EQ(a._maxX - a._minX, 24);
  EXPECT_EQ(a._maxY - a._minY, 40);

  AABB left;
  AABB right;
  AABB corner;
  AABB apart;
  // Each box reaches 20 from its centre, so left ends at x = 20 and right begins there. Shared
  // edges and corners count for CheckCollision but not for CheckOverlap, which needs at least the
  // one unit gained by moving right to 39.
  for (AABB* b : {&left, &right, &corner, &apart}) b->Init(40, 40);
  left.Set(Vector(0, 0));
  right.Set(Vector(40, 0));
  corner.Set(Vector(40, 40));
  apart.Set(Vector(41, 0));
  EXPECT_FALSE(left.CheckOverlap(right));
  EXPECT_TRUE(left.CheckCollision(right));
  EXPECT_FALSE(left.CheckOverlap(corner));
  EXPECT_TRUE(left.CheckCollision(corner));
  EXPECT_FALSE(left.CheckCollision(apart));
  right.Set(Vector(39, 0));
  EXPECT_TRUE(left.CheckOverlap(right));
}

TEST(LiangBarskyTest, HitsAndMisses) {
  AABB box;
  box._minX = 400;
  box._maxX = 600;
  box._minY = -50;
  box._maxY = 50;
  struct Row {
    Vector start;
    int dx, dy;
    bool hit;
    Vector collision;
  };
  // A start inside the box or a zero-length segment is a miss, while starting on or just reaching
  // the edge is a hit. In the slanted row x reaches 400 at 0.4 of the way, where y is -100 + 0.4 *
  // 200 = -20.
  const Row rows[] = {
      {{0, 0}, 1000, 0, true, {400, 0}},   {{500, 0}, 1000, 0, false, {}},
      {{0, 0}, 0, 0, false, {}},           {{0, 0}, 400, 0, true, {400, 0}},
      {{0, 0}, 399, 0, false, {}},         {{400, 0}, 100, 0, true, {400, 0}},
      {{0, 100}, 1000, 0, false, {}},      {{500, -300}, 0, 600, true, {500, -50}},
      {{0, -100}, 1000, 200, true, {400, -20}}, {{1000, 0}, -1000, 0, true, {600, 0}},
  };
  for (const Row& r : rows) {
    // No row expects (-9, -9), so a hit that forgets to write its point is caught too.
    Vector collision(-9, -9);
    EXPECT_EQ(LiangBarsky::CheckIntersect(r.start, r.dx, r.dy, box, collision), r.hit)
        << r.start.ToString() << " d " << r.dx << "," << r.dy;
    if (r.hit) {
      EXPECT_TRUE(collision.Equal(r.collision)) << collision.ToString();
    } else {
      EXPECT_TRUE(collision.Equal(Vector(-9, -9))) << "collision must stay unchanged on a miss";
    }
  }
}

TEST(LineSegmentsTest, Cases) {
  struct Row {
    Vector p0, p1, p2, p3;
    bool hit;
  };
  // Touching at an end point counts as a hit, as at (10, 0), but parallel segments do not, even
  // when they overlap on one line as 0 to 10 and 5 to 15 do.
  const Row rows[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true},   {{0, 0}, {10, 0}, {0, 5}, {10, 5}, false},
      {{0, 0}, {10, 0}, {5, 0}, {15, 0}, false},    {{0, 0}, {10, 0}, {10, -5}, {10, 5}, true},
      {{0, 0}, {10, 0}, {11, -5}, {11, 5}, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(LineSegments::CheckIntersect(r.p0, r.p1, r.p2, r.p3), r.hit)
        << r.p0.ToString() << "-" << r.p1.ToString() << " vs " << r.p2.ToString() << "-" << r.p3.ToString();
  }
}

}  // namespace
}  // namespace d2
