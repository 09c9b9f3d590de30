/*
 * Fires shells in bursts: Attack hands the shot to BurstAttack, and SpawnBallistic launches one
 * shell and advances _fireCount, the state they share.
 */
#include "game/multi_ballistic_spawner_unit.h"

#include "core/pool.h"
#include "game/ballistic_unit.h"
#include "game/game_logic.h"

namespace game {

MultiBallisticSpawnerUnit* MultiBallisticSpawnerUnit::Create() {
  return d2::Pool<MultiBallisticSpawnerUnit>::Instance().Acquire();
}

void MultiBallisticSpawnerUnit::Init(int32_t id, const d2::Vector& pos, SIDE side, const Props* props,
                                     IUnitView* view) {
  BaseUnit::Init(id, pos, side, props, view);
  // Pooled objects are reused, so a count left from an earlier life would carry into the first
  // burst.
  _fireCount = 0;
}

void MultiBallisticSpawnerUnit::Attack() {
  BurstAttack(_fireCount, [this] { SpawnBallistic(); });
}

void MultiBallisticSpawnerUnit::SpawnBallistic() {
  GetFirePos(_firePos);
  // The view gets the count before it rises, so the first shell after Init is 0.
  _view->OnAttack(_rotation, _turretRotation, 0, _fireCount);
  _lastAttackFrame = GameLogic::Frame();
  ChooseAimPoint(_targetPos, _targetPos2);
  LaunchShell(*this, *_props, _damage, _targetPos2, BALLISTIC_ANGLE::QUARTER);
  _fireCount += 1;
  _lastAttackFrame = GameLogic::Frame();
  SetState(STATE::ATTACK);
}

void MultiBallisticSpawnerUnit::DestroyUnit() {
  DestroyBase();
  d2::Pool<MultiBallisticSpawnerUnit>::Instance().Release(this);
}

}  // namespace game
