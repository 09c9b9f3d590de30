#pragma once
// Constants of the battle shared by the loop, the units and the match rules.

#include <cstdint>

#include "game/enums.h"

namespace game {

class CONSTANT {
 public:
  static constexpr int32_t FPS = 25;
  static constexpr int32_t ALL_MASK = -1;
  // Layer of side NONE. A unit of side s is on layer 1 << s.
  static constexpr int32_t NONE_LAYER_MASK = 4;
  // Indexed by SIDE: UP, DOWN, NONE.
  static constexpr SIDE OPP_SIDES[3] = {SIDE::DOWN, SIDE::UP, SIDE::NONE};
  static constexpr int32_t OPP_LAYER_MASK[3] = {2, 1, 0};

  static constexpr SIDE OppSide(SIDE side) { return OPP_SIDES[static_cast<int>(side)]; }
  static constexpr int32_t OppLayerMask(SIDE side) { return OPP_LAYER_MASK[static_cast<int>(side)]; }
};

}  // namespace game
