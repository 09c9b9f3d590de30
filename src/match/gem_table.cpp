/*
 * Computes gem payouts from winner and level: a DOWN win at level 3 pays 24, its video 124.
 */
#include "match/gem_table.h"

int32_t GemTable::GetLevelWin(game::SIDE winSide, int32_t currentLevel) {
  if (winSide != game::SIDE::DOWN) return LOSE_GEM;
  return BASE_GEM + LEVEL_GEM * (currentLevel - 1);
}

int32_t GemTable::GetLevelWinAds(game::SIDE winSide, int32_t currentLevel) {
  if (winSide != game::SIDE::DOWN) return LOSE_AD_GEM;
  return GetLevelWin(winSide, currentLevel) + AD_GEM;
}
