#include "core/math.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

#include "core/vector.h"

namespace d2 {
namespace {

TEST(MathTables, SpotValues) {
  struct Row {
    const double* table;
    int index;
    double value;
  };
  const Row rows[] = {
      {Math::_sinTable, 1, 0.0001745},     {Math::_cosTable, 2, 0.9999999},
      {Math::_tanTable, 8999, 5729.5778931}, {Math::_tanTable, 9001, -5729.5778931},
      {Math::_sinTable, 3000, 0.5},        {Math::_cosTable, 6000, 0.5},
      {Math::_sinTable, 9000, 1.0},        {Math::_cosTable, 18000, -1.0},
      {Math::_sinTable, 27000, -1.0},      {Math::_tanTable, 4500, 1.0},
      {Math::_tanTable, 9000, DBL_MAX},    {Math::_tanTable, 27000, DBL_MAX},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.table[r.index], r.value) << "index " << r.index;
  }
}

// Sin and Cos read the paired table: every pair holds the entries of the
// cosine and sine tables, and the readers pick the right one of the two.
TEST(MathTables, CosineSinePairsHoldBothTables) {
  for (int k = 0; k < Math::TABLE_SIZE; ++k) {
    ASSERT_EQ(Math::_cosSinTable[2 * k], Math::_cosTable[k]) << k;
    ASSERT_EQ(Math::_cosSinTable[2 * k + 1], Math::_sinTable[k]) << k;
    ASSERT_EQ(Math::Cos(k), Math::_cosTable[k]) << k;
    ASSERT_EQ(Math::Sin(k), Math::_sinTable[k]) << k;
  }
}

TEST(MathTables, ZerosArePositive) {
  const std::pair<const double*, int> zeros[] = {
      {Math::_sinTable, 0},    {Math::_sinTable, 18000}, {Math::_cosTable, 9000},
      {Math::_cosTable, 27000}, {Math::_tanTable, 0},    {Math::_tanTable, 18000},
  };
  for (auto [table, index] : zeros) {
    EXPECT_EQ(table[index], 0.0) << index;
    EXPECT_FALSE(std::signbit(table[index])) << index;
  }
}

TEST(MathTables, Monotonicity) {
  const int ranges[][2] = {{1, 8999}, {9001, 17999}, {18001, 26999}, {27001, 35999}};
  for (auto& r : ranges) {
    for (int k = r[0]; k < r[1]; ++k) {
      ASSERT_LT(Math::Tan(k), Math::Tan(k + 1)) << k;
    }
  }
  for (int k = 0; k < 18000; ++k) {
    ASSERT_GE(Math::Cos(k), Math::Cos(k + 1)) << k;
  }
}

// Each entry against libm in double, rounded to seven places; and the true
// value (in long double) must not sit near a rounding boundary, or the
// table would depend on the platform's libm.
TEST(MathTables, MatchSlowReferenceOverWholeRange) {
  const long double pi = 3.141592653589793238462643383279502884L;
  for (int k = 0; k < 36000; ++k) {
    const double rad = static_cast<double>(k) * 3.141592653589793 / 18000.0;
    const long double radl = static_cast<long double>(k) * pi / 18000.0L;
    const double refs[3] = {std::sin(rad), std::cos(rad), std::tan(rad)};
    const long double exact[3] = {std::sin(radl), std::cos(radl), std::tan(radl)};
    const double* tables[3] = {Math::_sinTable, Math::_cosTable, Math::_tanTable};
    for (int t = 0; t < 3; ++t) {
      if (t == 2 && (k == 9000 || k == 27000)) continue;
      const double expected = static_cast<double>(std::llround(refs[t] * 1e7)) / 1e7;
      ASSERT_EQ(tables[t][k], expected) << "table " << t << " index " << k;
      const long double scaled = exact[t] * 1e7L;
      const long double frac = std::fabs(scaled - std::floor(scaled) - 0.5L);
      ASSERT_GT(frac, 1e-6L) << "near a rounding boundary: table " << t << " index " << k;
    }
  }
}

TEST(MathAtan, Cases) {
  struct Row {
    int y, x, expected;
  };
  const Row rows[] = {
      {0, 0, 0},         {5, 0, 9000},       {-5, 0, 27000},     {0, -3, 18000},
      {1, 1, 4500},      {1, 2, 2656},       {-1, 2, 33343},     {1, -2, 15343},
      {-1, -2, 20656},   {1, 100000, 1},     {100000, 1, 8998},  {-1, 100000, 35998},
      {0, 7, 0},         {-1, -100000, 18001}, {100000, -1, 9001},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Math::Atan(r.y, r.x), r.expected) << r.y << "," << r.x;
  }
}

// Largest index in [lo, hi - 1] whose entry is at most the needle, or lo.
int SlowAtanSearch(int lo, int hi, double needle) {
  int best = lo;
  for (int i = lo; i < hi; ++i) {
    if (Math::Tan(i) <= needle) best = i;
  }
  return best;
}

TEST(MathAtan, MatchesLinearScan) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(-6000, 6000);
  for (int n = 0; n < 3000; ++n) {
    const int x = coord(rng);
    const int y = coord(rng);
    if (x == 0 || y == 0) continue;
    int lo;
    int hi;
    if (x > 0) {
      lo = y > 0 ? 1 : 27001;
      hi = y > 0 ? 8999 : 35999;
    } else {
      lo = y > 0 ? 9001 : 18001;
      hi = y > 0 ? 17999 : 26999;
    }
    ASSERT_EQ(Math::Atan(y, x), SlowAtanSearch(lo, hi, static_cast<double>(y) / x)) << y << "," << x;
  }
}

// The walk from a guess answers as the binary search does, for needles on
// and just beside every entry of each quadrant's range and for guesses near
// the answer, at the range's ends and far outside it.
TEST(MathAtan, SearchFromAnyGuessEqualsTheBinarySearch) {
  const int ranges[4][2] = {{1, 8999}, {9001, 17999}, {18001, 26999}, {27001, 35999}};
  for (const auto& range : ranges) {
    const int lo = range[0];
    const int hi = range[1];
    for (int k = lo; k <= hi; ++k) {
      const double t = Math::Tan(k);
      for (double needle : {t, std::nextafter(t, -HUGE_VAL), std::nextafter(t, HUGE_VAL)}) {
        const int expected = Math::BinarySearchAsc(lo, hi, needle, Math::_tanTable);
        for (int guess : {k - 2, k - 1, k, k + 1, k + 2, lo, hi - 1, -100000, 100000}) {
          ASSERT_EQ(Math::AtanSearch(lo, hi, needle, guess), expected)
              << "range " << lo << ".." << hi << " entry " << k << " guess " << guess;
        }
      }
    }
    // Needles beyond both ends of the range.
    for (double needle : {-HUGE_VAL, -1e300, 1e300, HUGE_VAL}) {
      ASSERT_EQ(Math::AtanSearch(lo, hi, needle, (lo + hi) / 2), Math::BinarySearchAsc(lo, hi, needle, Math::_tanTable));
    }
  }
}

// The walk relies on the table rising strictly over each quadrant's range.
TEST(MathAtan, TangentTableRisesStrictlyWithinEachQuadrant) {
  for (int lo : {1, 9001, 18001, 27001}) {
    for (int k = lo; k + 1 < lo + 8998; ++k) ASSERT_LT(Math::Tan(k), Math::Tan(k + 1)) << k;
  }
}

// Every whole-hundredth direction around the circle, at two magnitudes,
// against an independent search of the table (first entry above the needle).
TEST(MathAtan, WholeCircleAgainstUpperBound) {
  for (int k = 0; k < 36000; ++k) {
    for (int magnitude : {5000, 100000}) {
      const Vector v = Vector::CreateByRotation(k, magnitude);
      if (v._x == 0 || v._y == 0) continue;
      int lo;
      int hi;
      if (v._x > 0) {
        lo = v._y > 0 ? 1 : 27001;
        hi = v._y > 0 ? 8999 : 35999;
      } else {
        lo = v._y > 0 ? 9001 : 18001;
        hi = v._y > 0 ? 17999 : 26999;
      }
      const double needle = static_cast<double>(v._y) / v._x;
      const double* first = std::upper_bound(Math::_tanTable + lo, Math::_tanTable + hi, needle);
      const int expected = std::max(lo, static_cast<int>(first - Math::_tanTable) - 1);
      ASSERT_EQ(Math::Atan(v._y, v._x), expected) << "angle " << k << " magnitude " << magnitude;
      ASSERT_LE(std::abs(Math::Atan(v._y, v._x) - k), 2) << "angle " << k;
    }
  }
}

// Atan folds every quadrant onto the first quadrant's entries, which holds
// only if the table is symmetric to the last bit.
TEST(MathAtan, TangentTableIsSymmetricAcrossQuadrants) {
  for (int k = 0; k < 9000; ++k) {
    ASSERT_EQ(Math::Tan(18000 + k), Math::Tan(k)) << k;
    if (k == 0) continue;
    ASSERT_EQ(Math::Tan(18000 - k), -Math::Tan(k)) << k;
    ASSERT_EQ(Math::Tan(36000 - k), -Math::Tan(k)) << k;
  }
  for (int k = 0; k < 9000; ++k) ASSERT_LT(Math::Tan(k), Math::Tan(k + 1)) << k;
}

// The quadrant's range and BinarySearchAsc, as Atan was first written.
int QuadrantBinarySearch(double needle, bool xNegative) {
  const int lo = needle > 0 ? (xNegative ? 18001 : 1) : (xNegative ? 9001 : 27001);
  return Math::BinarySearchAsc(lo, lo + 8998, needle, Math::_tanTable);
}

int ReferenceAtan(int y, int x) {
  if (x == 0) return y == 0 ? 0 : (y > 0 ? 9000 : 27000);
  if (y == 0) return x < 0 ? 18000 : 0;
  return QuadrantBinarySearch(static_cast<double>(y) / x, x < 0);
}

// The folded search against the binary search over each quadrant's own
// range: needles on every entry of the whole table and one step either
// side, with both signs and both signs of x (so each entry is met in every
// quadrant, ties included), from near guesses and for some from far ones;
// and needles beyond both ends of the ranges.
TEST(MathAtan, FoldedSearchEqualsTheQuadrantBinarySearch) {
  std::vector<double> needles;
  for (int k = 0; k < 36000; ++k) {
    const double t = Math::Tan(k);
    for (double v : {t, std::nextafter(t, -HUGE_VAL), std::nextafter(t, HUGE_VAL)}) {
      if (v != 0) needles.insert(needles.end(), {v, -v});
    }
  }
  for (double v : {DBL_MAX, HUGE_VAL, 1e300, DBL_MIN, 4.9e-324, 1e-4, 2e9}) {
    needles.insert(needles.end(), {v, -v});
  }
  for (size_t n = 0; n < needles.size(); ++n) {
    const double needle = needles[n];
    const double a = std::fabs(needle);
    const int near = static_cast<int>(std::upper_bound(Math::_tanTable, Math::_tanTable + 9000, a) - Math::_tanTable) - 1;
    // A far guess walks the whole quadrant: only for some needles.
    const bool far = n % 97 == 0 || n + 20 > needles.size();
    for (bool xNegative : {false, true}) {
      const int expected = QuadrantBinarySearch(needle, xNegative);
      for (int guess : {near - 2, near - 1, near, near + 1, near + 2, 0, 9000, -5, 20000}) {
        if (!far && std::abs(guess - near) > 2) continue;
        ASSERT_EQ(Math::AtanFolded(needle, xNegative, guess), expected)
            << "needle " << needle << " x negative " << xNegative << " guess " << guess;
      }
    }
  }
}

// Atan against the first quadrant-by-quadrant search: every pair with both
// coordinates within +-150 (ties such as y == x, the axes, every octant),
// long and short vectors close to each axis (the ends of the ranges), the
// int extremes, and random pairs of mixed magnitude. AtanGuess stays within
// two entries of the answer.
TEST(MathAtan, MatchesTheQuadrantBinarySearch) {
  std::vector<std::pair<int, int>> pairs;
  for (int y = -150; y <= 150; ++y) {
    for (int x = -150; x <= 150; ++x) pairs.emplace_back(y, x);
  }
  for (int big : {5729, 5730, 100000, 1 << 24, INT_MAX}) {
    for (int small : {1, 2, 3}) {
      for (int sy : {1, -1}) {
        for (int sx : {1, -1}) {
          pairs.emplace_back(sy * small, sx * big);
          pairs.emplace_back(sy * big, sx * small);
        }
      }
    }
  }
  for (int v : {INT_MIN, INT_MIN + 1, INT_MAX, -1, 1}) {
    for (int w : {INT_MIN, INT_MIN + 1, INT_MAX, -1, 1, 0}) {
      pairs.emplace_back(v, w);
      pairs.emplace_back(w, v);
    }
  }
  std::mt19937 rng(3);
  for (int n = 0; n < 200000; ++n) {
    const int shift = static_cast<int>(rng() % 31);
    const int y = static_cast<int>(rng()) >> shift;
    const int x = static_cast<int>(rng()) >> static_cast<int>(rng() % 31);
    pairs.emplace_back(y, x);
  }
  for (auto [y, x] : pairs) {
    ASSERT_EQ(Math::Atan(y, x), ReferenceAtan(y, x)) << y << "," << x;
    ASSERT_LE(std::abs(Math::AtanGuess(y, x) - ReferenceAtan(y, x)), 2) << y << "," << x;
  }
}

TEST(MathAcos, MatchesLinearScan) {
  EXPECT_EQ(Math::Acos(1.5), 0);
  // Entries 0 and 1 both hold 1.0; the search meets entry 1 first.
  EXPECT_EQ(Math::Acos(1.0), 1);
  EXPECT_EQ(Math::Acos(-1.0), 17998);
  EXPECT_EQ(Math::Acos(0.5), 6000);
  for (int n = -1000; n <= 1000; ++n) {
    const double d = n / 1000.0;
    // Descending table: largest index in [0, 17998] whose entry is at least d.
    int expected = 0;
    for (int i = 0; i < 17999; ++i) {
      if (Math::Cos(i) >= d) expected = i;
    }
    const int got = Math::Acos(d);
    // Equal neighbouring entries may make the search stop at either of them.
    ASSERT_EQ(Math::Cos(got), Math::Cos(expected)) << d;
  }
}

TEST(MathWrapTo360, Cases) {
  const std::pair<int, int> rows[] = {
      {-1, 35999}, {0, 0},     {35999, 35999}, {36000, 0},       {-36000, 0},
      {-36001, 35999}, {72001, 1}, {INT_MIN, 24352}, {INT_MAX, 2147483647 % 36000},
  };
  for (auto [in, out] : rows) EXPECT_EQ(Math::WrapTo360(in), out) << in;
}

TEST(MathWrapTo360, MatchesWideArithmetic) {
  std::mt19937 rng(11);
  for (int n = 0; n < 100000; ++n) {
    const int v = static_cast<int>(rng());
    const int64_t expected = ((static_cast<int64_t>(v) % 36000) + 36000) % 36000;
    ASSERT_EQ(Math::WrapTo360(v), expected) << v;
  }
}

TEST(MathAdler32, Cases) {
  struct Row {
    std::vector<int> words;
    uint32_t expected;
  };
  const Row rows[] = {
      {{}, 1u}, {{1}, 131074u}, {{1, 2, 3}, 851975u}, {{65521}, 65537u}, {{-1}, 0u},
  };
  for (const Row& r : rows) EXPECT_EQ(Math::Adler32(r.words), r.expected);
}

TEST(MathHelpers, Cases) {
  EXPECT_EQ(Math::Pow2(-300), 90000);
  EXPECT_EQ(Math::Pow2(65536), 0);  // wraps at 32 bits
  EXPECT_EQ(Math::Abs(-5), 5);
  EXPECT_EQ(Math::Clamp(-3, 0, 9), 0);
  EXPECT_EQ(Math::Clamp(12, 0, 9), 9);
  EXPECT_EQ(Math::Clamp(4, 0, 9), 4);
  EXPECT_DOUBLE_EQ(Math::RadianToDegree(Math::DegreeToRadian(90.0)), 90.0);
}

TEST(MathRne, HalvesGoToEven) {
  const std::pair<double, int> rows[] = {
      {12.5, 12}, {13.5, 14}, {-2.5, -2}, {-3.5, -4}, {0.49999999, 0}, {2.6, 3}, {-2.6, -3},
  };
  for (auto [in, out] : rows) {
    EXPECT_EQ(RNE(in), out) << in;
    EXPECT_EQ(RNE(static_cast<float>(in)), out) << in;
  }
  EXPECT_THROW(RNE(3e9), std::overflow_error);
  EXPECT_THROW(RNE(-3e9f), std::overflow_error);
  EXPECT_THROW(RNE(std::numeric_limits<double>::quiet_NaN()), std::overflow_error);
  EXPECT_THROW(RNE(-std::numeric_limits<float>::infinity()), std::overflow_error);
  EXPECT_THROW(RNE(2147483647.5), std::overflow_error);
  EXPECT_EQ(RNE(-2147483648.0), INT_MIN);
  EXPECT_EQ(RNE(2147483647.0), INT_MAX);
  EXPECT_EQ(RNE(-0.5), 0);
  // The ends of the range: the last values that round into it, halves
  // included, and the first that do not.
  const std::pair<double, int> ends[] = {
      {-2147483648.5, INT_MIN},
      {std::nextafter(2147483647.5, 0.0), INT_MAX},
      {2147483646.5, 2147483646},
      {-2147483647.5, INT_MIN},
      {-2147483646.5, -2147483646},
      {-0.0, 0},
      {std::nextafter(0.5, 1.0), 1},
      {std::nextafter(-0.5, -1.0), -1},
  };
  for (auto [in, out] : ends) EXPECT_EQ(RNE(in), out) << in;
  EXPECT_THROW(RNE(std::nextafter(-2147483648.5, -HUGE_VAL)), std::overflow_error);
  EXPECT_THROW(RNE(std::numeric_limits<double>::infinity()), std::overflow_error);
  EXPECT_THROW(RNE(-1e300), std::overflow_error);
}

// Every whole number and every half between -2^20 and 2^20, and the same
// around both ends of the int range, against the C library.
TEST(MathRne, EveryHalfStepEqualsNearbyint) {
  auto check = [](double from, double to) {
    for (double v = from; v <= to; v += 0.5) {
      ASSERT_EQ(RNE(v), static_cast<int>(std::nearbyint(v))) << v;
      ASSERT_EQ(RNE(std::nextafter(v, -HUGE_VAL)), static_cast<int>(std::nearbyint(std::nextafter(v, -HUGE_VAL)))) << v;
      ASSERT_EQ(RNE(std::nextafter(v, HUGE_VAL)), static_cast<int>(std::nearbyint(std::nextafter(v, HUGE_VAL)))) << v;
    }
  };
  check(-1048576.0, 1048576.0);
  check(-2147483648.0, -2147483648.0 + 100000.0);
  check(2147483647.0 - 100000.0, 2147483646.5);
}

// The rounding against the C library's nearbyint, which it stands in for:
// random magnitudes over the whole int range (many with fractions, some
// exactly on a half), and the whole numbers around 2^23 where a float has
// no fraction bits left.
TEST(MathRne, EqualsNearbyint) {
  std::mt19937_64 rng(11);
  std::uniform_int_distribution<int> exponent(-30, 31);
  std::uniform_real_distribution<double> unit(1.0, 2.0);
  for (int i = 0; i < 200000; ++i) {
    double v = std::ldexp(unit(rng), exponent(rng));
    if (i % 7 == 0) v = std::floor(v) + 0.5;
    if (i % 2 == 1) v = -v;
    if (std::fabs(v) < 2147483647.0) {
      ASSERT_EQ(RNE(v), static_cast<int>(std::nearbyint(v))) << v;
    }
    const float f = static_cast<float>(v);
    if (std::fabs(f) < 2147483520.0f) {
      ASSERT_EQ(RNE(f), static_cast<int>(std::nearbyint(f))) << f;
    }
  }
  for (int i = 0; i < 60; ++i) {
    const float f = 8388600.0f + static_cast<float>(i) * 0.5f;
    EXPECT_EQ(RNE(f), static_cast<int>(std::nearbyint(f))) << f;
    EXPECT_EQ(RNE(-f), static_cast<int>(std::nearbyint(-f))) << f;
  }
  EXPECT_EQ(RNE(8388609.0f), 8388609);
  EXPECT_EQ(RNE(16777218.0f), 16777218);
}

TEST(Direction, RotationToFlag) {
  const std::pair<int, int> rows[] = {
      {0, 8}, {2249, 8}, {2250, 9}, {6749, 9}, {6750, 1}, {9000, 1}, {11250, 5},
      {18000, 4}, {20250, 6}, {27000, 2}, {29250, 10}, {33750, 8}, {35999, 8},
  };
  for (auto [rot, flag] : rows) EXPECT_EQ(DIRECTION::GetRotationToFlag(rot), flag) << rot;
}

}  // namespace
}  // namespace d2
