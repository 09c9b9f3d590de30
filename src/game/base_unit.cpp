#include "game/base_unit.h"

#include <algorithm>

#include "core/intersect.h"
#include "core/physics.h"
#include "core/rand.h"
#include "game/game_logic.h"

namespace game {

namespace {

// Scratch storage of the battle step; per thread, reused on every call.
thread_local std::vector<d2::Unit*> s_splashHits;
// Element 0 is the dead unit's id and element 1 its side; the next announced death on the thread
// overwrites both.
thread_local std::array<int32_t, 2> s_onDiePayload;

}  // namespace

void BaseUnit::InvokeInit(int32_t id, const d2::Vector& pos, SIDE side, const Props* props, IUnitView* view) {
  Init(id, pos, side, props, view);
  _view->OnInit(this, _pos, _rotation, _altitude);
  OnInitEnd();
}

void BaseUnit::Init(int32_t id, const d2::Vector& pos, SIDE side, const Props* props, IUnitView* view) {
  // Keeps OnPositionSettled away from the side list until the unit has an index there.
  _sideIndex = -1;
  _view = view;
  _props = props;
  _side = side;
  _state = STATE::NONE;
  _target = nullptr;
  _targetId = -1;
  _altitude = 0;
  _curHp = props->_hp;
  _lastAttackFrame = 0;
  // The layer is one bit per side, 1 for UP and 2 for DOWN, as the masks in CONSTANT expect. This
  // call has to precede the lines below, which read _rotation.
  Initialize(id, 1 << static_cast<int>(side), pos, GetRotationBySide(side), props->_width, props->_width, true);
  _forward.SetByRotation(_rotation, props->_speed);
  _turretRotation = _rotation;
  _damage = Damage::GetDamageObj(*props);
  _currentSpeed = 0;
  _weight = props->_weight;
  const d2::Vector origin;
  const d2::Vector muzzle(props->_firePosX, props->_firePosY);
  // The muzzle offset is kept as length and angle, so GetFirePos only has to add the body
  // rotation.
  _firePosDistance = origin.Distance(muzzle);
  _firePosRotation = d2::Physics::LookRotation(origin, muzzle);
  _commands = nullptr;
  // Spreads the periodic target search over four frames: id 6 gives 2, so that unit searches on
  // frames 2, 6, 10 and so on.
  _checkFrameMod = id % CHECK_FRAME_MOD;
  _rotDir = 0;
  _lastColFrame = 0;
  _minRangePow2 = d2::Math::Pow2(props->_minRange);
  _maxRangePow2 = d2::Math::Pow2(props->_maxRange);
  // Never read before an attack sets it; cleared so that a recycled object
  // carries nothing of its previous life.
  _targetPos.Set(0, 0);
  _firePos.Set(0, 0);
  _lookDx = 0;
  _lookDy = 0;
  // Makes the cached angle match the cleared offset; otherwise a recycled object whose target sits
  // exactly on it would get the angle of its previous life.
  _lookAngle = d2::Math::Atan(0, 0);
}

void BaseUnit::Update() {
  // Comes before the switch, so a unit killed by a queued hit no longer moves or attacks in this
  // frame.
  ProcessCommand();
  switch (_state) {
    case STATE::MOVE: OnMove(); break;
    case STATE::STOP: OnStop(); break;
    case STATE::ATTACK: OnAttack(); break;
    case STATE::ATTACK2: OnAttack2(); break;
    case STATE::COOL: OnCool(); break;
    case STATE::DEAD: OnDead(); break;
    case STATE::NONE:
    case STATE::DESTROY: break;
  }
}

void BaseUnit::OnMove() {
  if (!d2::Physics::Exist(_targetId) && !SetNearestEnemy()) return;
  const int32_t d = _pos.DistancePow2(_target->_pos);
  // Both ends of the band count as in range. An enemy nearer than the minimum does not stop the
  // unit either.
  if (_minRangePow2 <= d && d <= _maxRangePow2) {
    SetState(STATE::STOP);
    return;
  }
  MoveForward();
  // A blocked unit has already turned aside in CheckCollision; turning towards the target in the
  // same frame would work against that.
  if (!CheckCollision()) RotateToMove();
  if (IsCheckFrame()) SetNearestEnemy();
}

void BaseUnit::OnStop() {
  _view->OnStop(_pos);
  if (!d2::Physics::Exist(_targetId) && !SetNearestEnemy()) return;
  int32_t d = _pos.DistancePow2(_target->_pos);
  // When the target has left the band, the nearest enemy replaces it. If that one is in range the
  // unit stays in STOP and starts turning next frame; if not, it goes back to MOVE.
  if (d < _minRangePow2 || d > _maxRangePow2) {
    if (!SetNearestEnemy()) return;
    d = _pos.DistancePow2(_target->_pos);
    if (_minRangePow2 <= d && d <= _maxRangePow2) return;
    OnStopEnd();
    return;
  }
  if (!RotateToTarget()) return;
  _targetPos.Set(_target->_pos);
  Attack();
}

void BaseUnit::OnStopEnd() {
  _view->OnStop(_pos);
  SetState(STATE::MOVE);
}

void BaseUnit::OnAttack() {
  Attack();
  _view->OnStop(_pos);
}

void BaseUnit::OnCool() {
  _view->OnStop(_pos);
  // The wait counts from the last attack, not from entering COOL: with 50 frames and an attack at
  // frame 100, STOP returns at frame 150. OnStop then tests the range afresh.
  if (GameLogic::Frame() - _lastAttackFrame >= _props->_attackCoolFrame) SetState(STATE::STOP);
}

void BaseUnit::OnDead() {
  // In DEAD, _lastAttackFrame holds the frame of death, written by EndLife.
  if (GameLogic::Frame() - _lastAttackFrame >= _props->_destroyDelayFrame) DestroyUnit();
}

void BaseUnit::MoveForward() {
  Move(_forward);
  _view->OnMove(_pos, _altitude);
}

bool BaseUnit::CheckCollision() {
  if (_collided.empty()) {
    _rotDir = 0;
    return false;
  }
  // The direction is chosen once per blockage and kept until a frame without collision resets it,
  // so the unit does not swing back and forth.
  if (_rotDir == 0) {
    _rotDir = CCW;
    const auto* first = static_cast<const BaseUnit*>(_collided.front());
    // A blocker moving at this unit's own full speed leaves the default CCW. Otherwise the turn
    // leads away from the blocker: one lying clockwise of the facing gives CCW. The cast requires
    // every collided body to be a BaseUnit.
    if (first->_currentSpeed != _props->_speed) _rotDir = CheckLeft(*first) ? CCW : CW;
  }
  RotateAll(_rotDir * _props->_rotateSpeed);
  _lastColFrame = GameLogic::Frame();
  return true;
}

bool BaseUnit::IsCheckFrame() const { return _checkFrameMod == GameLogic::Frame() % CHECK_FRAME_MOD; }

// When no enemy is found, the old _target and _targetId stay as they were, so callers must not use
// _target after false.
bool BaseUnit::SetNearestEnemy() {
  BaseUnit* best = GameLogic::_unitsBySide.FindNearest(OppSide(), _pos);
  if (best == nullptr) return false;
  _target = best;
  _targetId = best->_id;
  return true;
}

void BaseUnit::OnPositionSettled() {
  if (_sideIndex >= 0) GameLogic::_unitsBySide.UpdatePosition(*this);
}

// Both angles must lie in [0, 36000). From 35000 to 1000 the plain difference is 34000, so the
// short way is 2000 across zero; with rotateSpeed 500 the result is +500 and done is false. With
// 300 left it returns exactly 300 and sets done.
int32_t BaseUnit::GetRotationToTarget(int32_t curY, int32_t toY, int32_t rotateSpeed, bool& done) {
  const int32_t diff = curY - toY;
  const int32_t a = diff < 0 ? -diff : diff;
  const int32_t b = a <= 18000 ? a : 36000 - a;
  int32_t direction;
  if (a <= 18000) {
    direction = curY > toY ? -1 : 1;
  } else {
    direction = curY > toY ? 1 : -1;
  }
  done = b < rotateSpeed;
  return direction * std::min(b, rotateSpeed);
}

void BaseUnit::RotateAll(int32_t rotation) {
  // A turn of a full circle or more (a table with an absurd turning speed)
  // is the same turn as its remainder, which keeps the angle normalised.
  // Turns towards a target are at most half a circle, so the remainder,
  // a chain of multiplications every moving unit waits on, is taken only
  // when it changes something.
  if (rotation <= -36000 || rotation >= 36000) rotation %= 36000;
  Rotate(rotation);
  if (_props->_turret) d2::Unit::Rotate(_turretRotation, rotation);
  // _forward always follows the heading (it changes nowhere else), so a
  // turn of nothing, as for a unit already facing its target, leaves it.
  // It is set before the view hears of the turn (views never read it), so
  // that the table read starts from the heading in a register.
  const int32_t heading = _rotation;
  if (rotation != 0) _forward.SetByRotation(heading, _props->_speed);
  _view->OnRotate(heading, _turretRotation);
}

int32_t BaseUnit::LookAtTarget() {
  const int32_t dx = _target->_pos._x - _pos._x;
  const int32_t dy = _target->_pos._y - _pos._y;
  // The cache is keyed by the offset alone, so it stays valid when the target changes. _target
  // must not be null here.
  if (dx != _lookDx || dy != _lookDy) {
    _lookDx = dx;
    _lookDy = dy;
    _lookAngle = d2::Math::Atan(dy, dx);
  }
  return _lookAngle;
}

bool BaseUnit::RotateToTarget() {
  const int32_t toY = LookAtTarget();
  bool done = false;
  RotateAll(GetRotationToTarget(_rotation, toY, _props->_rotateSpeed, done));
  return done;
}

bool BaseUnit::RotateToMove() {
  const int32_t toY = LookAtTarget();
  bool done = false;
  RotateAll(GetRotationToTarget(_rotation, toY, _props->_rotateSpeed, done));
  return done;
}

bool BaseUnit::CheckLeft(const d2::Vector& pos) const {
  d2::Vector offset;
  offset.SetByDiff(pos, _pos);
  return _forward.CheckLeft(offset);
}

bool BaseUnit::CheckBehind(const d2::Vector& pos) const {
  d2::Vector offset;
  offset.SetByDiff(pos, _pos);
  return _forward.CheckBehind(offset);
}

bool BaseUnit::LineRectIntersect(const d2::Vector& pos, int32_t rotation, int32_t range, const BaseUnit& target) {
  const d2::Vector offset = d2::Vector::CreateByRotation(rotation, range);
  d2::Vector collision;
  return d2::LiangBarsky::CheckIntersect(pos, offset._x, offset._y, target._aabb, collision);
}

void BaseUnit::ProcessCommand() {
  if (_state == STATE::DEAD || _state == STATE::DESTROY) return;
  while (_commands != nullptr) {
    IUnitCommand* command = _commands;
    // Unlinked before Do, since a fatal hit makes ReleaseCommands empty the queue, and a command
    // still in it would be released twice.
    _commands = command->_next;
    command->Do(*this);
    command->Release();
  }
}

void BaseUnit::SetState(STATE state) {
  if (state == _state) return;
  _state = state;
  // Other units read this speed in CheckCollision to tell how a blocker is moving.
  _currentSpeed = state == STATE::MOVE ? _props->_speed : 0;
  _view->OnSetState(state);
}

void BaseUnit::GetFirePos(d2::Vector& firePos) {
  const int32_t angle = d2::Math::WrapTo360(_rotation + _firePosRotation);
  firePos.SetByRotation(angle, _firePosDistance, _pos);
}

bool BaseUnit::GetAccuracy() {
  // The draw happens even for kinds without scatter; skipping it would shift every later number of
  // the random sequence.
  const int32_t r = d2::Rand::Next(100);
  return r < _props->_accuracy || _props->_scatter == 0;
}

int32_t BaseUnit::ApplyScatter(int32_t rhs) {
  const int32_t s = _props->_scatter;
  if (s == 0) return rhs;
  return rhs + d2::Rand::Next(-s, s);
}

int32_t BaseUnit::GetFireAngle(int32_t angle) {
  const int32_t s = _props->_scatter;
  if (s != 0) angle += d2::Rand::Next(-s, s);
  // The scatter can push the angle out of the circle on either side, for example 100 - 300 = -200.
  return d2::Math::WrapTo360(angle);
}

void BaseUnit::ChooseAimPoint(const d2::Vector& around, d2::Vector& aim) {
  if (GetAccuracy()) {
    aim.Set(around);
    return;
  }
  // Two statements fix the order of the draws; as arguments of one call their evaluation order
  // would be unspecified.
  const int32_t x = ApplyScatter(around._x);
  const int32_t y = ApplyScatter(around._y);
  aim.Set(x, y);
}

void BaseUnit::QueueDamage(BaseUnit& unit, const Damage* damage) {
  // The hit lands when the target next processes its commands, so the Damage object must live
  // until then.
  unit.EnqueueCommand(DamageUnitCommand::Create(damage));
}

void BaseUnit::Hit(const Damage& damage) {
  // Tested before Calc, so a hit on a unit without hit points draws no random number and cannot
  // start a second death.
  if (_curHp <= 0) return;
  bool critical = false;
  const int32_t d = damage.Calc(*this, critical);
  // Caps the loss at what is left: 30 hit points against 50 damage lose 30, and the view is told
  // 30.
  const int32_t applied = std::min(_curHp, d);
  _curHp -= applied;
  _view->OnHit(_props->_hp, _curHp, applied, critical);
  if (_curHp <= 0) {
    _curHp = 0;
    Die(damage.AttackType());
  }
}

void BaseUnit::Die(ATTACK_TYPE attackType) { EndLife(attackType, true); }

int32_t BaseUnit::InitFlight(int32_t id, const d2::Vector& pos, SIDE side, const Props* props, IUnitView* view,
                             const d2::Vector& dest, const Damage* damage, int32_t altitude, int32_t& lifeFrame) {
  _view = view;
  _props = props;
  _side = side;
  Initialize(id, 1 << static_cast<int>(side), pos, d2::Physics::LookRotation(pos, dest), 0, 0, false);
  _damage = damage;
  _forward.SetByRotation(_rotation, _props->_speed);
  const int32_t dist = pos.Distance(dest);
  const int32_t speed = _props->_speed;
  // Rounds up: distance 1000 at speed 300 takes 4 frames. The speed test also prevents a division
  // by zero.
  lifeFrame = speed > 0 ? dist / speed + (dist % speed != 0 ? 1 : 0) : 0;
  _altitude = altitude;
  _state = STATE::NONE;
  _target = nullptr;
  _targetId = -1;
  // With no hit points, Hit ignores the flying object.
  _curHp = 0;
  _turretRotation = 0;
  _lastAttackFrame = 0;
  _currentSpeed = 0;
  _commands = nullptr;
  return dist;
}

void BaseUnit::EndLife(ATTACK_TYPE attackType, bool announce) {
  _lastAttackFrame = GameLogic::Frame();
  SetState(STATE::DEAD);
  OnDie(attackType);
  if (announce) {
    s_onDiePayload[0] = _id;
    s_onDiePayload[1] = static_cast<int32_t>(_side);
    GameLogic::SendMessage(MESSAGE_TYPE::ON_DIE, s_onDiePayload);
  }
  RemovePhysics();
  ReleaseCommands();
  // Has to stay last, because an override of DestroyUnit may hand the object back to its pool.
  if (_props->_destroyDelayFrame == 0) DestroyUnit();
}

void BaseUnit::ReleaseCommands() {
  // Commands still queued on a dead unit are never run; they go back to
  // their pool at once rather than lingering while the unit lies dead,
  // oldest first (the chain is turned round for that).
  IUnitCommand* oldestFirst = nullptr;
  while (_commands != nullptr) {
    IUnitCommand* command = _commands;
    _commands = command->_next;
    command->_next = oldestFirst;
    oldestFirst = command;
  }
  while (oldestFirst != nullptr) {
    IUnitCommand* command = oldestFirst;
    // The link is read before Release, after which the command belongs to its pool.
    oldestFirst = command->_next;
    command->Release();
  }
}

void BaseUnit::OnDie(ATTACK_TYPE attackType) { _view->OnDie(attackType); }

void BaseUnit::DestroyBase() {
  SetState(STATE::DESTROY);
  _view->OnDestroyUnit();
  Destroy();
  // EnqueueCommand does not look at the state, so commands may have been queued since EndLife
  // emptied the chain.
  ReleaseCommands();
}

// The list is per thread, so this has to be called on the thread that runs the battle.
void BaseUnit::ReserveScratch(size_t bodies) { s_splashHits.reserve(bodies); }

void BaseUnit::SplashDamage(const d2::Vector& pos, int32_t radius, int32_t mask) {
  d2::Physics::OverlapCirclePrecise(pos, radius, mask, s_splashHits);
  // Each body takes the full _damage whatever its distance from the centre. The mask must select
  // only layers that hold BaseUnits.
  for (d2::Unit* body : s_splashHits) QueueDamage(*static_cast<BaseUnit*>(body), _damage);
}

}  // namespace game
