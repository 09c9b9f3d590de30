/*
 * Aims a unit whose turret turns apart from its body. RotateToTarget moves the turret one limited
 * step per call and returns whether it is on target, and GetFirePos derives the muzzle from that
 * same turret angle.
 */
#include "game/turret_projectile_spawner_unit.h"

#include "core/physics.h"
#include "core/pool.h"

namespace game {

TurretProjectileSpawnerUnit* TurretProjectileSpawnerUnit::Create() {
  return d2::Pool<TurretProjectileSpawnerUnit>::Instance().Acquire();
}

bool TurretProjectileSpawnerUnit::RotateToTarget() {
  const int32_t toY = LookAtTarget();
  bool done = false;
  const int32_t step = GetRotationToTarget(_turretRotation, toY, _props->_rotateSpeed, done);
  d2::Unit::Rotate(_turretRotation, step);
  _view->OnRotate(_rotation, _turretRotation);
  return done;
}

void TurretProjectileSpawnerUnit::GetFirePos(d2::Vector& firePos) {
  // The sum can pass a full turn: 35000 + 2000 gives 37000, which wraps to 1000.
  const int32_t angle = d2::Math::WrapTo360(_turretRotation + _firePosRotation);
  firePos.SetByRotation(angle, _firePosDistance, _pos);
}

void TurretProjectileSpawnerUnit::DestroyUnit() {
  DestroyBase();
  d2::Pool<TurretProjectileSpawnerUnit>::Instance().Release(this);
}

}  // namespace game
