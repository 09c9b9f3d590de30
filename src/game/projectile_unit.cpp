/*
 * Flies a projectile to an end point fixed when it was fired, then queues damage if the chosen
 * unit still exists. Init copies the flight record into the unit, OnMove counts the frames down,
 * and Explode settles the hit and ends the life. DestroyUnit returns both the unit and its record
 * to their pools.
 */
#include "game/projectile_unit.h"

#include "core/physics.h"
#include "core/pool.h"
#include "game/game_logic.h"
#include "game/stat.h"

namespace game {

void ProjectileProps::Init(UID uid, const Damage* damageObj, int32_t speed, BaseUnit* target,
                           const d2::Vector& hitPos, int32_t firePosHeight, bool immediate) {
  Copy(*Stat::Get(uid));
  _speed = speed;
  _firePosHeight = firePosHeight;
  _damageObj = damageObj;
  _target = target;
  // The id travels with the pointer because the target may be gone before arrival; Explode checks
  // the id before it touches the pointer.
  _targetId = target != nullptr ? target->_id : -1;
  _dest.Set(hitPos);
  _immediate = immediate;
}

ProjectileUnit* ProjectileUnit::Create() { return d2::Pool<ProjectileUnit>::Instance().Acquire(); }

void ProjectileUnit::Init(int32_t id, const d2::Vector& pos, SIDE side, const Props* props, IUnitView* view) {
  // The creation checked that props is a flight record; the projectile owns
  // it until it is destroyed.
  _flight = const_cast<ProjectileProps*>(static_cast<const ProjectileProps*>(props));
  _dest.Set(_flight->_dest);
  InitFlight(id, pos, side, props, view, _dest, _flight->_damageObj, _flight->_firePosHeight, _lifeFrame);
  _target = _flight->_target;
  _targetId = _flight->_targetId;
  _immediate = _flight->_immediate;
}

void ProjectileUnit::OnMove() {
  if (_state == STATE::DEAD || _state == STATE::DESTROY) return;
  if (_immediate) {
    Explode();
    return;
  }
  _lifeFrame -= 1;
  // The countdown comes before the step, so a _lifeFrame of 3 gives two moves and explodes on the
  // third update.
  if (_lifeFrame <= 0) {
    Explode();
    return;
  }
  _pos.Add(_forward);
  _view->OnMove(_pos, _altitude);
}

void ProjectileUnit::Explode() {
  if (_state == STATE::DEAD || _state == STATE::DESTROY) return;
  // Snaps to the exact end point, since the whole steps of _forward need not land on it.
  _pos.Set(_dest);
  if (d2::Physics::Exist(_targetId)) {
    QueueDamage(*_target, _damage);
    _view->OnExplode(_target, _dest, _altitude);
  } else {
    _view->OnExplode(nullptr, _dest, 0);
  }
  Die(ATTACK_TYPE::N);
}

void ProjectileUnit::Die(ATTACK_TYPE attackType) { EndLife(attackType, false); }

void ProjectileUnit::DestroyUnit() {
  DestroyBase();
  d2::Pool<ProjectileUnit>::Instance().Release(this);
  d2::Pool<ProjectileProps>::Instance().Release(_flight);
}

}  // namespace game
