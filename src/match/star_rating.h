#pragma once
// The stars of a won level, 1 to 3, from the money the player kept and the
// units that came through (docs/stars.md):
//   1 star  for the win;
//   +1 star when at least a fifth of the salary was left unspent;
//   +1 star when at least half of the deployed units survived.
// A lost or drawn match earns none. The progress store keeps the best
// rating of each level, so a weaker win never lowers it.

#include <cstdint>

struct StarInput {
  bool won = false;
  int64_t salary = 0;     // the money the level gave (0: unknown, no money star)
  int64_t armyCost = 0;   // what the deployed army cost
  int32_t deployed = 0;   // units deployed
  int32_t survivors = 0;  // of them still standing at the end
};

inline constexpr int32_t MAX_STARS = 3;

int32_t StarRating(const StarInput& in);
