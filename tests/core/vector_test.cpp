/*
 * Pins the integer vector arithmetic to exact results: rotation, distance, ranges, sides and the
 * basic operators. Coordinates are whole numbers, so the rows mostly probe how fractions are
 * rounded and whether a bound belongs to its range. Rotations are in hundredths of a degree,
 * counted from positive x towards positive y.
 */
#include "core/vector.h"

#include <gtest/gtest.h>

namespace d2 {
namespace {

TEST(VectorRotation, CreateByRotation) {
  struct Row {
    int rotation, magnitude, x, y;
  };
  // Components are rounded, not cut off: 100 at 45 degrees gives 70.7, hence 71. Halves land on
  // the even neighbour in these rows: 25 at 30 degrees has y 12.5 and gives 12, while 3 has y 1.5
  // and gives 2.
  const Row rows[] = {
      {0, 5, 5, 0},       {9000, 100, 0, 100},   {18000, 5, -5, 0}, {27000, 7, 0, -7},
      {4500, 100, 71, 71}, {13500, 141, -100, 100}, {3000, 25, 22, 12}, {6000, 25, 12, 22},
      {3000, 3, 3, 2},
  };
  for (const Row& r : rows) {
    const Vector v = Vector::CreateByRotation(r.rotation, r.magnitude);
    EXPECT_EQ(v._x, r.x) << r.rotation << "/" << r.magnitude;
    EXPECT_EQ(v._y, r.y) << r.rotation << "/" << r.magnitude;
    const Vector w = Vector::CreateByRotation(r.rotation, r.magnitude, Vector(10, -20));
    EXPECT_TRUE(w.Equal(Vector(r.x + 10, r.y - 20)));
  }
}

TEST(VectorRotation, PositionMayBeTheReceiver) {
  Vector v(100, 200);
  // The receiver is also the position argument, so the sum must use its old values: 100 + 71 and
  // 200 + 71.
  v.SetByRotation(4500, 100, v);
  EXPECT_TRUE(v.Equal(Vector(171, 271))) << v.ToString();
}

TEST(VectorDistance, SinglePrecisionRoot) {
  struct Row {
    int x, y, expected;
  };
  // Distances are rounded to the nearest whole number: the root of 2 gives 1, of 8 gives 3 and of
  // 98 gives 10.
  const Row rows[] = {{3, 4, 5}, {1, 1, 1}, {2, 2, 3}, {7, 7, 10}, {5200, 8000, 9541}};
  for (const Row& r : rows) {
    EXPECT_EQ(Vector(0, 0).Distance(Vector(r.x, r.y)), r.expected) << r.x << "," << r.y;
  }
  EXPECT_EQ(Vector(-2600, -4000).DistancePow2(Vector(2600, 4000)), 91040000);
}

TEST(VectorRanges, BoundsAreInclusive) {
  const Vector a(0, 0);
  const Vector b(30, 40);
  EXPECT_TRUE(a.CheckInRangePow2(b, 2500));
  EXPECT_FALSE(a.CheckInRangePow2(b, 2499));
  // The offset (30, 40) squares to 2500, so a range that is only 2500 wide at both ends still
  // holds it.
  EXPECT_TRUE(a.CheckBetweenRangePow2(b, 2500, 2500));
  EXPECT_FALSE(a.CheckBetweenRangePow2(b, 2501, 9000));
  EXPECT_TRUE(Vector(5, 5).Between(Vector(5, 0), Vector(10, 5)));
  EXPECT_FALSE(Vector(11, 5).Between(Vector(5, 0), Vector(10, 5)));
}

TEST(VectorSides, BehindAndLeftAreStrict) {
  struct Row {
    Vector a, b;
    bool behind, left;
  };
  // In these rows CheckBehind holds when the dot product of a and b is positive, as for (0, 1) and
  // (0, 5), and CheckLeft when a.x * b.y - a.y * b.x is negative, as for (0, 1) and (1, 0). Zero
  // counts as neither.
  const Row rows[] = {
      {{0, 1}, {1, 0}, false, true},  {{0, 1}, {-1, 0}, false, false}, {{0, 1}, {0, 5}, true, false},
      {{0, 1}, {0, -5}, false, false}, {{0, 1}, {3, 2}, true, true},     {{1, 0}, {-1, -1}, false, true}, {{1, 0}, {-1, 1}, false, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.a.CheckBehind(r.b), r.behind) << r.a.ToString() << " " << r.b.ToString();
    EXPECT_EQ(r.a.CheckLeft(r.b), r.left) << r.a.ToString() << " " << r.b.ToString();
  }
}

TEST(VectorBasics, SetDiffOperatorsText) {
  Vector v;
  // SetByDiff returns the vector itself, so the check can be chained to the call.
  EXPECT_TRUE(v.SetByDiff(Vector(5, 7), Vector(8, 2)).Equal(Vector(-3, 5)));
  v.Add(Vector(1, 1));
  EXPECT_TRUE(v.Equal(Vector(-2, 6)));
  EXPECT_TRUE((Vector(1, 2) + Vector(3, 4)).Equal(Vector(4, 6)));
  EXPECT_TRUE((Vector(1, 2) - Vector(3, 4)).Equal(Vector(-2, -2)));
  EXPECT_EQ(Vector(-150, 2600).ToString(), "-150,2600");
  const Vector copy(v);
  v.Set(0, 0);
  EXPECT_TRUE(copy.Equal(Vector(-2, 6)));
}

}  // namespace
}  // namespace d2
