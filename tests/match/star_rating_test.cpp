// The star rule of a won level: one for the win, one for a fifth of the
// salary kept, one for half the army standing.
#include <gtest/gtest.h>

#include "match/star_rating.h"

namespace {

TEST(StarRating, CountsTheWinTheMoneyKeptAndTheSurvivors) {
  struct Case {
    const char* what;
    StarInput in;
    int32_t stars;
  };
  const Case cases[] = {
      {"a loss earns nothing however cheap", {false, 1000, 100, 10, 10}, 0},
      {"a bare win", {true, 1000, 900, 10, 4}, 1},
      {"exactly a fifth kept", {true, 1000, 800, 10, 4}, 2},
      {"just under a fifth kept", {true, 1000, 801, 10, 4}, 1},
      {"exactly half standing", {true, 1000, 900, 10, 5}, 2},
      {"an odd army: 3 of 7 is under half", {true, 1000, 900, 7, 3}, 1},
      {"both", {true, 1000, 500, 10, 9}, 3},
      {"no salary known: no money star", {true, 0, 0, 10, 10}, 2},
      {"an army over the salary keeps nothing", {true, 1000, 1500, 4, 4}, 2},
      {"nothing deployed: no survivor star", {true, 1000, 0, 0, 0}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(StarRating(c.in), c.stars) << c.what;
}

}  // namespace
