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

// A side list kept by hand next to its index, as UnitsBySide keeps it.
class IndexedList {
 public:
  void Rebuild() { _index.Rebuild(xs.data(), ys.data(), xs.size()); }
  void Append(int32_t x, int32_t y) {
    xs.push_back(x);
    ys.push_back(y);
    _index.Append(static_cast<int32_t>(xs.size() - 1), x, y);
  }
  void Move(size_t i, int32_t x, int32_t y) {
    xs[i] = x;
    ys[i] = y;
    _index.Move(static_cast<int32_t>(i), x, y);
  }
  void Remove(size_t i) {
    xs.erase(xs.begin() + static_cast<std::ptrdiff_t>(i));
    ys.erase(ys.begin() + static_cast<std::ptrdiff_t>(i));
    _index.Remove(static_cast<int32_t>(i));
  }
  bool Usable(int32_t x, int32_t y) const { return _index.Usable(x, y); }
  int32_t Find(int32_t x, int32_t y) const { return _index.Find(xs.data(), ys.data(), x, y); }

  std::vector<int32_t> xs;
  std::vector<int32_t> ys;

 private:
  NearestIndex _index;
};

// Moves within and across buckets, steps out of the safe range and back,
// deaths anywhere in the list and late arrivals; after each round every
// query the index accepts gets the scan's answer. Positions on a coarse
// lattice make equal distances common.
TEST(NearestIndex, AnswersAsTheScanThroughMovesDeathsAndArrivals) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int32_t> lattice(-60, 60);
  std::uniform_int_distribution<int32_t> step(-30, 30);
  std::uniform_int_distribution<int> pick(0, 99);
  const auto onField = [&] { return lattice(rng) * 40; };
  IndexedList list;
  for (int i = 0; i < 1500; ++i) list.Append(onField(), onField() + 800);
  list.Rebuild();
  int answered = 0;
  int refused = 0;
  size_t outsider = SIZE_MAX;
  for (int round = 0; round < 60; ++round) {
    for (size_t i = 0; i < list.xs.size(); ++i) {
      const int p = pick(rng);
      if (p < 30) list.Move(i, list.xs[i] + step(rng), list.ys[i] + step(rng));
      if (p == 30) list.Move(i, onField(), onField());
    }
    if (round % 10 == 3) {
      outsider = static_cast<size_t>(pick(rng)) * list.xs.size() / 100;
      list.Move(outsider, NearestIndex::kSafe + 1 + round, 0);
    } else if (outsider != SIZE_MAX && outsider < list.xs.size()) {
      list.Move(outsider, onField(), onField());
      outsider = SIZE_MAX;
    }
    for (int d = 0; d < 5; ++d) {
      const size_t dying = static_cast<size_t>(pick(rng)) * list.xs.size() / 100;
      if (dying == outsider) outsider = SIZE_MAX;
      if (outsider != SIZE_MAX && outsider > dying) --outsider;
      list.Remove(dying);
    }
    list.Append(onField(), onField());
    // Queries near the units, beyond the field's buckets, and beyond the safe range.
    const int32_t queries[][2] = {{onField(), onField()},
                                  {onField() + step(rng), onField() - step(rng)},
                                  {14000, -9000},
                                  {-3000, 12000},
                                  {NearestIndex::kSafe + 5, 0}};
    for (const auto& q : queries) {
      if (!list.Usable(q[0], q[1])) {
        ++refused;
        continue;
      }
      ASSERT_EQ(static_cast<size_t>(list.Find(q[0], q[1])),
                ScanNearest(list.xs.data(), list.ys.data(), list.xs.size(), q[0], q[1]))
          << "round " << round << " query " << q[0] << "," << q[1];
      ++answered;
    }
  }
  EXPECT_GT(answered, 200);
  EXPECT_GT(refused, 60);  // the query beyond the safe range, and every query while a unit stands there
}

TEST(NearestIndex, AnEmptyListHasNoNearest) {
  IndexedList list;
  list.Rebuild();
  EXPECT_EQ(list.Find(0, 0), -1);
  list.Append(100, 100);
  EXPECT_EQ(list.Find(-2000, 3000), 0);
  list.Remove(0);
  EXPECT_EQ(list.Find(0, 0), -1);
}

// Two units at the same distance in different buckets, the later one in
// the query's own bucket: the earlier wins, and keeps winning after a death
// before both shifts their indices.
TEST(NearestIndex, OfEquallyNearUnitsTheEarliestWinsAcrossBuckets) {
  IndexedList list;
  list.Append(2000, 2000);  // far away
  list.Append(-300, 0);     // 300 left of the query, in the next bucket
  list.Append(0, 300);      // 300 above, in the query's bucket
  list.Rebuild();
  EXPECT_EQ(list.Find(0, 100), 2);
  EXPECT_EQ(list.Find(0, 0), 1);
  list.Remove(0);
  EXPECT_EQ(list.Find(0, 0), 0);
  list.Move(0, -301, 0);
  EXPECT_EQ(list.Find(0, 0), 1);
}

// The query (0, 0) stands in the bucket x -200..199, y 0..399. A later unit
// found there first at distance d leaves the search going on to any bucket
// that could hold an earlier unit at exactly d: the next bucket whose edge
// is d away, and the next ring when the unvisited field starts d away.
TEST(NearestIndex, AnEarlierUnitExactlyAsFarInABucketNotYetVisitedWins) {
  struct Case {
    const char* name;
    int32_t earlier[2];
    int32_t later[2];
  };
  const Case cases[] = {
      {"the next bucket's edge", {-201, 0}, {0, 201}},
      {"the next ring's edge", {0, -1}, {1, 0}},
  };
  for (const Case& c : cases) {
    IndexedList list;
    list.Append(c.earlier[0], c.earlier[1]);
    list.Append(c.later[0], c.later[1]);
    list.Append(3000, 3000);
    list.Rebuild();
    EXPECT_EQ(list.Find(0, 0), 0) << c.name;
  }
}

}  // namespace
}  // namespace game::testing
