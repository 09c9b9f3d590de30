#pragma once
// Gems paid for a level match. A win of level L pays 2L + 18, and the reward
// video after it 2L + 118 more; a match not won pays 10, and the video 100.
// Custom battles pay nothing (the result popup never asks).
//
// Where the host has no ad provider (the desktop, the browser) there is no
// video, and each star of each level pays STAR_GEM once instead
// (docs/stars.md): the 120 stars of the campaign pay 12,000 gems, more than
// every epic kind costs together, without counting the wins' own gems.

#include <cstdint>

#include "game/enums.h"

class GemTable {
 public:
  static constexpr int32_t BASE_GEM = 20;
  static constexpr int32_t LEVEL_GEM = 2;
  static constexpr int32_t AD_GEM = 100;
  static constexpr int32_t LOSE_GEM = 10;
  static constexpr int32_t LOSE_AD_GEM = 100;
  static constexpr int32_t STAR_GEM = 100;

  // winSide is the finished match's winner, currentLevel the level played.
  static int32_t GetLevelWin(game::SIDE winSide, int32_t currentLevel);
  static int32_t GetLevelWinAds(game::SIDE winSide, int32_t currentLevel);
  static int32_t GetLevelLose() { return 0; }
  static int32_t GetLevelDraw() { return 0; }
};
