/*
 * Counts stars in whole numbers, so both thresholds are exact and inclusive.
 */
#include "match/star_rating.h"

int32_t StarRating(const StarInput& in) {
  if (!in.won) return 0;
  int32_t stars = 1;
  // With salary 100, a cost of 80 earns the star and 81 does not.
  if (in.salary > 0 && (in.salary - in.armyCost) * 5 >= in.salary) ++stars;
  if (in.deployed > 0 && static_cast<int64_t>(in.survivors) * 2 >= in.deployed) ++stars;
  return stars;
}
