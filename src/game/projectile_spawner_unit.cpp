/*
 * Turns each shot of a direct-fire unit into a queued projectile whose victim and end point are
 * already settled. Attack passes SpawnProjectile to the burst rhythm; the shot picks its aim,
 * fills a pooled flight record and queues the creation, then counts itself in _fireCount.
 */
#include "game/projectile_spawner_unit.h"

#include "core/physics.h"
#include "core/pool.h"
#include "game/game_logic.h"
#include "game/projectile_unit.h"
#include "game/stat.h"

namespace game {

namespace {

// Scratch for one shot, one pair per thread so shots on different threads cannot overwrite each
// other. s_collision is read only after a cast has returned a unit.
thread_local d2::Vector s_collision;
thread_local d2::Vector s_dest;

}  // namespace

ProjectileSpawnerUnit* ProjectileSpawnerUnit::Create() {
  return d2::Pool<ProjectileSpawnerUnit>::Instance().Acquire();
}

void ProjectileSpawnerUnit::Init(int32_t id, const d2::Vector& pos, SIDE side, const Props* props,
                                 IUnitView* view) {
  // A pooled unit may still hold the count of an earlier life.
  _fireCount = 0;
  BaseUnit::Init(id, pos, side, props, view);
}

void ProjectileSpawnerUnit::Attack() {
  BurstAttack(_fireCount, [this] { SpawnProjectile(); });
}

void ProjectileSpawnerUnit::SpawnProjectile() {
  GetFirePos(_firePos);
  _view->OnAttack(_rotation, _turretRotation, 0, _fireCount);

  BaseUnit* hit = nullptr;
  bool immediate = false;
  // Exist must come first, since _target is dereferenced right after it. The comparison is strict:
  // a target 190 away on both axes gives exactly 72200 and is aimed at normally, while 189 on both
  // gives 71442 and is hit at once.
  if (d2::Physics::Exist(_targetId) && _pos.DistancePow2(_target->_pos) < POINT_BLANK_POW2) {
    hit = _target;
    s_dest.Set(_target->_pos);
    immediate = true;
  } else if (GetAccuracy()) {
    d2::Unit* body = d2::Physics::Linecast(_firePos, _targetPos, OppLayerMask(), s_collision);
    if (body != nullptr) {
      hit = static_cast<BaseUnit*>(body);
      s_dest.Set(s_collision);
    } else {
      s_dest.Set(_targetPos);
    }
  } else {
    const int32_t angle = GetFireAngle(d2::Physics::LookRotation(_firePos, _targetPos));
    // A shot off its aim can still hit whichever opposing unit the ray meets within _maxRange.
    d2::Unit* body = d2::Physics::Raycast(_firePos, angle, _props->_maxRange, OppLayerMask(), s_collision);
    if (body != nullptr) {
      hit = static_cast<BaseUnit*>(body);
      s_dest.Set(s_collision);
    } else {
      s_dest.SetByRotation(angle, _props->_maxRange, _firePos);
    }
  }

  // A table without a record for the fired kind fires blanks: the rhythm
  // goes on, nothing flies.
  if (Stat::Get(_props->_deploy) != nullptr) {
    // The record passes to the projectile, which releases it in DestroyUnit.
    ProjectileProps* flight = d2::Pool<ProjectileProps>::Instance().Acquire();
    flight->Init(_props->_deploy, _damage, _props->_muzzleVelocity, hit, s_dest, _props->_firePosHeight,
                 immediate);
    GameLogic::EnqueueCreateUnit(_props->_deploy, _side, flight, _firePos);
  }

  _fireCount += 1;
  _lastAttackFrame = GameLogic::Frame();
  SetState(STATE::ATTACK);
}

void ProjectileSpawnerUnit::DestroyUnit() {
  DestroyBase();
  d2::Pool<ProjectileSpawnerUnit>::Instance().Release(this);
}

}  // namespace game
