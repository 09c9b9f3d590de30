/*
 * Carries a shell from launch to impact. LaunchShell packs the flight into a pooled record and
 * queues the unit's creation; Init takes that record over, OnMove advances one frame per call and
 * Explode ends the flight. Ground position and arc height are separate: the height goes only to
 * the view and has no say in where or when the shell lands.
 */
#include "game/ballistic_unit.h"

#include "core/physics.h"
#include "core/pool.h"
#include "game/game_logic.h"
#include "game/stat.h"

namespace game {

void BallisticProps::Init(UID uid, const Damage* damageObj, int32_t speed, int32_t radius, int32_t firePosHeight,
                          const d2::Vector& dest, bool immediate, BALLISTIC_ANGLE angle) {
  // Must come first, as the firer's values below replace some of those copied.
  Copy(*Stat::Get(uid));
  _speed = speed;
  _radius = radius;
  _firePosHeight = firePosHeight;
  _damageObj = damageObj;
  _dest.Set(dest);
  _angle = angle;
  _immediate = immediate;
}

void LaunchShell(BaseUnit& firer, const Props& firingProps, const Damage* damage, const d2::Vector& aim,
                 BALLISTIC_ANGLE angle) {
  // A table without a record for the fired kind fires blanks.
  if (Stat::Get(firingProps._deploy) == nullptr) return;
  // Acquired only after the check above, so a blank takes nothing from the pool.
  BallisticProps* flight = d2::Pool<BallisticProps>::Instance().Acquire();
  const bool immediate = firer._pos.Distance(aim) < firer._firePosDistance;
  flight->Init(firingProps._deploy, damage, firingProps._muzzleVelocity, firingProps._radius,
               firingProps._firePosHeight, aim, immediate, angle);
  GameLogic::EnqueueCreateUnit(firingProps._deploy, firer._side, flight, firer._firePos);
}

BallisticUnit* BallisticUnit::Create() { return d2::Pool<BallisticUnit>::Instance().Acquire(); }

void BallisticUnit::Init(int32_t id, const d2::Vector& pos, SIDE side, const Props* props, IUnitView* view) {
  // The creation checked that props is a flight record; the shell owns it
  // until it is destroyed.
  _flight = const_cast<BallisticProps*>(static_cast<const BallisticProps*>(props));
  _dest.Set(_flight->_dest);
  const int32_t dist =
      InitFlight(id, pos, side, props, view, _dest, _flight->_damageObj, _flight->_firePosHeight, _lifeFrame);
  _m = dist / 2;
  _cur = 0;
  // Copied after InitFlight, which supplies _lifeFrame.
  _startLifeFrame = _lifeFrame;
  _immediate = _flight->_immediate;
  _angle = _flight->_angle;
}

void BallisticUnit::OnInitEnd() {
  SetState(STATE::MOVE);
  // A flight of 50 frames or fewer is announced here, a longer one in OnMove when 50 are left; the
  // _startLifeFrame test there prevents a second call.
  if (_lifeFrame <= SOUND_START_FRAME) _view->OnAttack(0, 0, 0, 0);
}

int32_t BallisticUnit::ArcHeight(BALLISTIC_ANGLE angle, int32_t altitude, int32_t cur, int32_t m) {
  // Wrapping like the rest of the 32-bit arithmetic; in-field flights never
  // come near it.
  const int32_t cur2 = d2::WrapMul(cur, cur);
  // All three arcs return to altitude at cur = 2m and peak at cur = m. With altitude 0 and m = 100
  // the peaks are 25 for QUARTER (50 - 10000 / 400), 50 for HALF and 100 for HIGH. m must not be
  // 0.
  switch (angle) {
    case BALLISTIC_ANGLE::QUARTER:
      return altitude + cur / 2 - cur2 / d2::WrapMul(4, m);
    case BALLISTIC_ANGLE::HALF:
      return altitude + cur - cur2 / d2::WrapMul(2, m);
    case BALLISTIC_ANGLE::HIGH:
      return altitude + 2 * cur - cur2 / m;
  }
  return altitude;
}

void BallisticUnit::OnMove() {
  if (_state == STATE::DEAD || _state == STATE::DESTROY) return;
  if (_immediate) {
    Explode();
    return;
  }
  if (_lifeFrame == SOUND_START_FRAME && _startLifeFrame > SOUND_START_FRAME) _view->OnAttack(0, 0, 0, 0);
  _lifeFrame -= 1;
  // The last frame makes no step: a _lifeFrame of 3 gives two moves, then the explosion.
  if (_lifeFrame <= 0) {
    Explode();
    return;
  }
  _pos.Add(_forward);
  _cur += _props->_speed;
  _view->OnMove(_pos, ArcHeight(_angle, _altitude, _cur, _m));
}

void BallisticUnit::Explode() {
  if (_state == STATE::DEAD || _state == STATE::DESTROY) return;
  // Puts the shell exactly on its landing point, wherever the steps left it, before the splash is
  // measured from there.
  _pos.Set(_dest);
  SplashDamage(_pos, _props->_radius, OppLayerMask());
  Die(ATTACK_TYPE::N);
}

void BallisticUnit::Die(ATTACK_TYPE attackType) { EndLife(attackType, false); }

void BallisticUnit::DestroyUnit() {
  DestroyBase();
  d2::Pool<BallisticUnit>::Instance().Release(this);
  d2::Pool<BallisticProps>::Instance().Release(_flight);
}

}  // namespace game
