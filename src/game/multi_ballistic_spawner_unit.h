#pragma once
// Rocket launchers and self-propelled guns: bursts of shells, each drawing
// its own spread around the point the target stood on when the attack began.

#include <cstdint>

#include "game/base_unit.h"

namespace game {

class MultiBallisticSpawnerUnit final : public BaseUnit {
 public:
  int32_t _fireCount = 0;  // shells fired in the current burst
  d2::Vector _targetPos2;

  static MultiBallisticSpawnerUnit* Create();

  void Init(int32_t id, const d2::Vector& pos, SIDE side, const Props* props, IUnitView* view) override;
  void OnInitEnd() override { SetState(STATE::STOP); }
  void OnStart() override { SetState(STATE::MOVE); }
  // The burst rhythm with SpawnBallistic as its shot.
  void Attack() override;
  void SpawnBallistic();
  void DestroyUnit() override;
};

}  // namespace game
