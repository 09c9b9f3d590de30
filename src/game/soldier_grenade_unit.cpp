/*
 * Runs a soldier's attack as a small state machine on top of the spawner unit's states. Attack
 * picks gun or grenade and _attackMode holds the choice until OnCool clears it. A throw passes
 * through SpawnBallistic, which stamps the frame and the aim point, and OnAttack2, which launches
 * the shell after the wind-up. Both the wind-up and the cool-down count from the shared
 * _lastAttackFrame.
 */
#include "game/soldier_grenade_unit.h"

#include "core/physics.h"
#include "core/pool.h"
#include "core/rand.h"
#include "game/ballistic_unit.h"
#include "game/game_logic.h"
#include "game/stat.h"

namespace game {

SoldierGrenadeUnit* SoldierGrenadeUnit::Create() { return d2::Pool<SoldierGrenadeUnit>::Instance().Acquire(); }

void SoldierGrenadeUnit::Init(int32_t id, const d2::Vector& pos, SIDE side, const Props* props, IUnitView* view) {
  ProjectileSpawnerUnit::Init(id, pos, side, props, view);
  _attackMode = ATTACK_MODE::NONE;
  _grenadeCount = 0;
  _grenadeProps = Stat::Get(_props->_arm2uid);
  _grenadeDamage = _grenadeProps != nullptr ? Damage::GetDamageObj(*_grenadeProps) : nullptr;
  _targetPos2.Set(0, 0);
}

void SoldierGrenadeUnit::Attack() {
  switch (_attackMode) {
    case ATTACK_MODE::NONE: {
      if (!d2::Physics::Exist(_targetId)) {
        // A target lost before the choice ends the burst count. The mode is still NONE here, so
        // OnCool goes straight on to STOP.
        _fireCount = 0;
        SetState(STATE::COOL);
        return;
      }
      if (_grenadeProps != nullptr && _grenadeCount < _props->_arm2count) {
        const UNIT_TYPE type = _target->_props->_type;
        const int32_t chance = type == UNIT_TYPE::M || type == UNIT_TYPE::L ? MACHINE_RATIO : HUMAN_RATIO;
        // The draw advances the random cursor that StateHash digests, so adding, moving or
        // skipping one changes the rest of the battle.
        const int32_t r = d2::Rand::Next(100);
        if (r < chance) {
          _attackMode = ATTACK_MODE::GRENADE;
          AttackGrenade();
          return;
        }
        _attackMode = ATTACK_MODE::GUN;
      }
      AttackGun();
      break;
    }
    case ATTACK_MODE::GUN:
      AttackGun();
      break;
    case ATTACK_MODE::GRENADE:
      AttackGrenade();
      break;
  }
}

void SoldierGrenadeUnit::AttackGun() {
  BurstAttack(_fireCount, [this] { SpawnProjectile(); });
}

void SoldierGrenadeUnit::AttackGrenade() {
  if (GameLogic::Frame() - _lastAttackFrame >= _grenadeProps->_attackCoolFrame) SpawnBallistic();
}

void SoldierGrenadeUnit::SpawnBallistic() {
  GetFirePos(_firePos);
  _lastAttackFrame = GameLogic::Frame();
  // The aim point is fixed at the start of the wind-up; OnAttack2 no longer reads the target.
  ChooseAimPoint(_target->_pos, _targetPos2);
  SetState(STATE::ATTACK2);
}

void SoldierGrenadeUnit::OnAttack() {
  Attack();
  _view->OnStop(_pos);
}

void SoldierGrenadeUnit::OnAttack2() {
  _view->OnStop(_pos);
  // The wind-up length comes from the soldier's own props, the cool-down from the grenade's. With
  // a stamp of 100, a start of 10 and a cool-down of 40, the shell leaves at frame 110 and cooling
  // ends at 140.
  if (GameLogic::Frame() - _lastAttackFrame < _props->_attackStartFrame) return;
  LaunchShell(*this, *_grenadeProps, _grenadeDamage, _targetPos2, BALLISTIC_ANGLE::QUARTER);
  _grenadeCount += 1;
  SetState(STATE::COOL);
}

void SoldierGrenadeUnit::OnCool() {
  _view->OnStop(_pos);
  const int32_t since = GameLogic::Frame() - _lastAttackFrame;
  if (_attackMode == ATTACK_MODE::GRENADE && since < _grenadeProps->_attackCoolFrame) return;
  if (_attackMode == ATTACK_MODE::GUN && since < _props->_attackCoolFrame) return;
  SetState(STATE::STOP);
  _attackMode = ATTACK_MODE::NONE;
}

void SoldierGrenadeUnit::DestroyUnit() {
  DestroyBase();
  d2::Pool<SoldierGrenadeUnit>::Instance().Release(this);
}

}  // namespace game
