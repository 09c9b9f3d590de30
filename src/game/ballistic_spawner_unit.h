#pragma once
// Grenadiers and the mortar: one shell per attack, launched after a wind-up
// of _attackStartFrame frames.

#include "game/base_unit.h"

namespace game {

class BallisticSpawnerUnit final : public BaseUnit {
 public:
  d2::Vector _targetPos2;  // the aim point of the current attack

  static BallisticSpawnerUnit* Create();

  void OnInitEnd() override { SetState(STATE::STOP); }
  void OnStart() override { SetState(STATE::MOVE); }
  void Attack() override;
  // The start of an attack: the aim point is chosen now, the shell launched
  // after the wind-up.
  void SpawnBallistic();
  void OnAttack() override;
  void DestroyUnit() override;
};

}  // namespace game
