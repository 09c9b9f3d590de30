/*
 * Pins the random stream to a fixed table of 1000 distinct values. Init places a cursor from the
 * seed modulo 1000, and Next steps the cursor before reading, so seed 0 yields entry 1 first.
 * Ranged draws reduce one entry to the range asked for.
 */
#include "core/rand.h"

#include <gtest/gtest.h>

#include <set>

namespace d2 {
namespace {

TEST(RandTable, KnownEndsDistinctAndInRange) {
  const int head[] = {15031827, 2043575617, 1831429351, 810428288, 183826161, 1506939672,
                      342769321, 329182347, 1120852511, 230912541, 1922429717, 1871366437};
  const int tail[] = {999623135, 1661068252, 1033361438, 2131692869, 1491682285};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Rand::_values[i], head[i]) << i;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Rand::_values[995 + i], tail[i]) << i;
  // A set is sorted and drops duplicates, so its size proves distinctness and its ends are the
  // minimum and maximum.
  std::set<int> seen(Rand::_values, Rand::_values + 1000);
  EXPECT_EQ(seen.size(), 1000u);
  EXPECT_EQ(*seen.begin(), 166744);
  EXPECT_EQ(*seen.rbegin(), 2145505505);
}

TEST(RandStream, SeedFacts) {
  Rand::Init(0);
  EXPECT_EQ(Rand::Next(), 2043575617);
  EXPECT_EQ(Rand::Next(), 1831429351);
  Rand::Init(999);
  // From 999 the step wraps round to entry 0.
  EXPECT_EQ(Rand::Next(), 15031827);
  Rand::Init(998);
  EXPECT_EQ(Rand::Next(), 1491682285);
  Rand::Init(0);
  EXPECT_EQ(Rand::Next(100), 17);
  Rand::Init(0);
  // 2043575617 modulo the width 10 is 7, and -5 + 7 = 2.
  EXPECT_EQ(Rand::Next(-5, 5), 2);
}

TEST(RandStream, SeedsEqualModuloThousandAgree) {
  const std::pair<int, int> pairs[] = {{1000, 0}, {2147483646, 646}, {1999, 999}};
  for (auto [a, b] : pairs) {
    Rand::Init(a);
    // The first run is stored because both seeds drive the same cursor.
    int first[5];
    for (int& v : first) v = Rand::Next();
    Rand::Init(b);
    for (int v : first) EXPECT_EQ(Rand::Next(), v) << a << " vs " << b;
  }
}

TEST(RandStream, BoundsAndOneEntryPerDraw) {
  Rand::Init(123);
  for (int i = 0; i < 2000; ++i) {
    EXPECT_EQ(Rand::Next(1), 0);
    const int p = Rand::Next(100);
    EXPECT_GE(p, 0);
    EXPECT_LT(p, 100);
    const int s = Rand::Next(-7, 7);
    EXPECT_GE(s, -7);
    EXPECT_LT(s, 7);
  }
  // 6000 draws from seed 123 leave the cursor where 6000 plain draws would.
  EXPECT_EQ(Rand::_index, (123 + 6000) % 1000);
}

TEST(RandStream, FullCycleVisitsEveryEntryOnce) {
  for (int seed : {0, 1, 517, 999}) {
    Rand::Init(seed);
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) seen.insert(Rand::Next());
    EXPECT_EQ(seen.size(), 1000u) << seed;
  }
}

}  // namespace
}  // namespace d2
