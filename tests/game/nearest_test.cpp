#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/vector.h"
#include "game/nearest_index.h"

namespace game::testing {
namespace {

// The answer by definition: the first position at the smallest
// Vector::DistancePow2.
size_t Reference(const std::vector<int32_t>& xs, const std::vector<int32_t>& ys, int32_t x, int32_t y) {
  const d2::Vector q(x, y);
  size_t best = 0;
  for (size_t i = 1; i < xs.size(); ++i) {
    if (q.DistancePow2(d2::Vector(xs[i], ys[i])) < q.DistancePow2(d2::Vector(xs[best], ys[best]))) best = i;
  }
  return best;
}

// Coordinates drawn from a range; a narrow range gives many equal distances,
// the full range squared distances that wrap (to negative values too).
struct Spread {
  const char* name;
  int32_t lo;
  int32_t hi;
};
const Spread kSpreads[] = {
    {"few values, many ties", -3, 3},
    {"battlefield", -2600, 2600},
    {"beyond the safe range", -60000, 60000},
    {"full range, wrapping", INT32_MIN, INT32_MAX},
};

TEST(ScanNearest, EveryPathAgreesWithTheDefinition) {
  std::mt19937 rng(7);
  // Lengths on both sides of the block size, and a few long lists.
  const size_t lengths[] = {1, 2, 7, 8, 9, 31, 63, 64, 65, 127, 128, 129, 200, 511, 1000, 1023, 4999};
  int checks = 0;
  for (const Spread& s : kSpreads) {
    std::uniform_int_distribution<int32_t> coord(s.lo, s.hi);
    for (size_t n : lengths) {
      std::vector<int32_t> xs(n), ys(n);
      for (size_t i = 0; i < n; ++i) {
        xs[i] = coord(rng);
        ys[i] = coord(rng);
      }
      for (int q = 0; q < 20; ++q) {
        const int32_t x = coord(rng);
        const int32_t y = coord(rng);
        const size_t expected = Reference(xs, ys, x, y);
        ASSERT_EQ(ScanNearestBaseline(xs.data(), ys.data(), n, x, y), expected) << s.name << ", n=" << n;
        ASSERT_EQ(ScanNearest(xs.data(), ys.data(), n, x, y), expected) << s.name << ", n=" << n;
        ++checks;
      }
    }
  }
  EXPECT_EQ(checks, 4 * 17 * 20);
  if (!ScanNearestUsesAvx2()) GTEST_LOG_(INFO) << "this processor takes the baseline path only";
}

// Equal minima in one block, in different blocks and in the short last
// block: the first in the list wins on every path.
TEST(ScanNearest, OfEquallyNearPositionsTheFirstWins) {
  struct Case {
    size_t n;
    std::vector<size_t> nearest;  // positions at distance 1, the rest farther
    size_t expected;
  };
  const Case cases[] = {
      {10, {3, 7}, 3},       {64, {63, 5}, 5},       {130, {129, 70, 100}, 70},
      {130, {64, 128}, 64},  {300, {299, 256}, 256}, {1, {0}, 0},
      {200, {150, 70}, 70},  {300, {255, 192, 20}, 20},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> xs(c.n, 50), ys(c.n, -40);
    for (size_t i : c.nearest) {
      xs[i] = (i % 2 == 0) ? 1 : -1;  // (1, 0) and (-1, 0): both at squared distance 1
      ys[i] = 0;
    }
    EXPECT_EQ(ScanNearestBaseline(xs.data(), ys.data(), c.n, 0, 0), c.expected) << "n=" << c.n;
    EXPECT_EQ(ScanNearest(xs.data(), ys.data(), c.n, 0, 0), c.expected) << "n=" << c.n;
  }
}

// A squared distance past INT32_MAX wraps and compares as the 32-bit value:
// 50000^2 wraps to -1794967296, nearer than anything at a small distance.
TEST(ScanNearest, WrappedDistancesCompareAsTheirThirtyTwoBitValue) {
  std::vector<int32_t> xs(100, 3), ys(100, 4);
  xs[77] = 50000;
  ys[77] = 0;
  ASSERT_LT(d2::Vector(0, 0).DistancePow2(d2::Vector(50000, 0)), 0);
  EXPECT_EQ(ScanNearestBaseline(xs.data(), ys.data(), xs.size(), 0, 0), 77u);
  EXPECT_EQ(ScanNearest(xs.data(), ys.data(), xs.size(), 0, 0), 77u);
}

}  // namespace
}  // namespace game::testing
