/*
 * Spreads an attack over several frames: SpawnBallistic fixes the aim and enters ATTACK, then
 * OnAttack waits out the wind-up, launches one shell and enters COOL. Both waits are measured from
 * _lastAttackFrame, so the cooldown counts from the start of the attack, not from the launch.
 */
#include "game/ballistic_spawner_unit.h"

#include "core/pool.h"
#include "game/ballistic_unit.h"
#include "game/game_logic.h"

namespace game {

BallisticSpawnerUnit* BallisticSpawnerUnit::Create() { return d2::Pool<BallisticSpawnerUnit>::Instance().Acquire(); }

void BallisticSpawnerUnit::Attack() {
  if (GameLogic::Frame() - _lastAttackFrame >= _props->_attackCoolFrame) SpawnBallistic();
}

void BallisticSpawnerUnit::SpawnBallistic() {
  GetFirePos(_firePos);
  _view->OnAttack(_rotation, _turretRotation, 0, 0);
  _lastAttackFrame = GameLogic::Frame();
  ChooseAimPoint(_targetPos, _targetPos2);
  SetState(STATE::ATTACK);
}

void BallisticSpawnerUnit::OnAttack() {
  _view->OnStop(_pos);
  if (GameLogic::Frame() - _lastAttackFrame < _props->_attackStartFrame) return;
  const BALLISTIC_ANGLE arc = _props->_uid == UID::U_Mortar ? BALLISTIC_ANGLE::HALF : BALLISTIC_ANGLE::QUARTER;
  // Uses the stored aim point, wherever the enemy is now.
  LaunchShell(*this, *_props, _damage, _targetPos2, arc);
  SetState(STATE::COOL);
}

void BallisticSpawnerUnit::DestroyUnit() {
  DestroyBase();
  d2::Pool<BallisticSpawnerUnit>::Instance().Release(this);
}

}  // namespace game
