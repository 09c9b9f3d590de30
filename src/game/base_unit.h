#pragma once
// BaseUnit: the simulated unit. A physical body with a side, a state machine,
// hit points, a target, a weapon rhythm, a command queue and a view. Every
// object of the battle, projectiles and shells included, is a BaseUnit of one
// of the eight unit classes.
//
// A fighting unit advances towards the nearest enemy, stops when that enemy
// is inside its range band, turns to face it, attacks, cools down and starts
// over; when killed it lingers as dead and is then destroyed and returned to
// its class's pool. Every step is integer arithmetic and every random draw
// happens in a fixed order, so the same deployment always fights the same
// battle.

#include <cstdint>

#include "core/unit.h"
#include "core/vector.h"
#include "game/constant.h"
#include "game/damage.h"
#include "game/enums.h"
#include "game/game_logic.h"
#include "game/props.h"
#include "game/unit_view.h"

namespace game {

class BaseUnit : public d2::Unit {
 public:
  using STATE = game::STATE;

  static constexpr int32_t CHECK_FRAME_MOD = 4;
  static constexpr int32_t CCW = 1;  // turn towards growing angles
  static constexpr int32_t CW = -1;

  IUnitView* _view = nullptr;
  SIDE _side = SIDE::NONE;
  STATE _state = STATE::NONE;
  d2::Vector _forward;  // one frame's movement along the body rotation
  int32_t _curHp = 0;
  int32_t _altitude = 0;
  int32_t _turretRotation = 0;  // [0, 36000)
  // May refer to a unit that has died: check Physics::Exist(_targetId) first.
  BaseUnit* _target = nullptr;
  int32_t _targetId = -1;
  int32_t _lastAttackFrame = 0;  // last shot, attack start or death, by state
  const Props* _props = nullptr;  // shared
  int32_t _currentSpeed = 0;      // _props->_speed while in MOVE, else 0
  d2::Vector _firePos;
  int32_t _firePosRotation = 0;
  int32_t _firePosDistance = 0;
  int32_t _minRangePow2 = 0;
  int32_t _maxRangePow2 = 0;
  const Damage* _damage = nullptr;
  // Queued commands, the newest first, run newest first by ProcessCommand.
  IUnitCommand* _commands = nullptr;
  int32_t _checkFrameMod = 0;
  int32_t _rotDir = 0;  // 0 while not blocked, else CCW or CW
  int32_t _lastColFrame = 0;
  d2::Vector _targetPos;  // the target's position when the current attack began
  int32_t _sideIndex = -1;  // index in the side list while listed there, else -1

  int32_t Id() const { return _id; }
  IUnitView* View() const { return _view; }
  SIDE Side() const { return _side; }
  SIDE OppSide() const { return CONSTANT::OppSide(_side); }
  int32_t OppLayerMask() const { return CONSTANT::OppLayerMask(_side); }
  int32_t TargetLayerMask() const { return OppLayerMask() | CONSTANT::NONE_LAYER_MASK; }
  STATE State() const { return _state; }
  int32_t CurHp() const { return _curHp; }
  int32_t CurrentSpeed() const { return _currentSpeed; }
  UID Uid() const { return _props->_uid; }
  UNIT_TYPE Type() const { return _props->_type; }
  ATTACK_TYPE AttackType() const { return _props->_attackType; }
  int32_t Hp() const { return _props->_hp; }
  int32_t MinRange() const { return _props->_minRange; }
  int32_t MaxRange() const { return _props->_maxRange; }
  int32_t MultiFireSize() const { return _props->_multiFireSize; }
  int32_t Radius() const { return _props->_radius; }
  int32_t Coin() const { return _props->_coin; }
  NATION Nation() const { return _props->_nation; }

  // The class's Init, then the view's OnInit, then the class's OnInitEnd.
  void InvokeInit(int32_t id, const d2::Vector& pos, SIDE side, const Props* props, IUnitView* view);

  void Update() override;
  // Keeps the side list's copy of the position current.
  void OnPositionSettled() override;
  virtual void Init(int32_t id, const d2::Vector& pos, SIDE side, const Props* props, IUnitView* view);
  virtual void OnInitEnd() {}
  virtual void OnStart() {}
  virtual void OnMove();
  virtual void OnStop();
  virtual void OnStopEnd();
  virtual void OnAttack();
  virtual void OnAttack2() {}
  virtual void OnCool();
  virtual void OnDead();
  virtual void Attack() {}
  virtual void Die(ATTACK_TYPE attackType);
  // The common destruction; every class adds the return of the object to its
  // pool.
  virtual void DestroyUnit() { DestroyBase(); }
  virtual void OnDie(ATTACK_TYPE attackType);
  virtual void SetState(STATE state);
  virtual void Hit(const Damage& damage);
  virtual void ProcessCommand();
  virtual void EnqueueCommand(IUnitCommand* command) {
    command->_next = _commands;
    _commands = command;
  }
  bool HasCommands() const { return _commands != nullptr; }
  virtual bool SetNearestEnemy();
  // True once the unit faces its target.
  virtual bool RotateToTarget();
  virtual bool RotateToMove();
  virtual void GetFirePos(d2::Vector& firePos);

  void RotateAll(int32_t rotation);
  void MoveForward();
  bool CheckCollision();
  bool IsCheckFrame() const;

  // Whether the other unit or point lies clockwise of the unit's facing.
  bool CheckLeft(const d2::Unit& rhs) const { return CheckLeft(rhs._pos); }
  bool CheckLeft(const d2::Vector& pos) const;
  // Whether the point lies less than a quarter turn off the facing.
  bool CheckBehind(const d2::Vector& pos) const;
  static bool LineRectIntersect(const d2::Vector& pos, int32_t rotation, int32_t range, const BaseUnit& target);

  static int32_t GetRotationBySide(SIDE side) { return side == SIDE::DOWN ? 9000 : 27000; }
  // The signed turn for one frame from curY towards toY, the shorter way, at
  // most rotateSpeed; done when the remaining angle is under rotateSpeed.
  static int32_t GetRotationToTarget(int32_t curY, int32_t toY, int32_t rotateSpeed, bool& done);

  // Firing primitives.
  bool GetAccuracy();
  int32_t ApplyScatter(int32_t rhs);
  int32_t GetFireAngle(int32_t angle);
  // The aim point of a shell or grenade: one accuracy draw; around itself when
  // exact, else a square spread of +-_scatter around it, x drawn before y.
  void ChooseAimPoint(const d2::Vector& around, d2::Vector& aim);
  void DestroyBase();
  // The common death: DEAD, the view's OnDie, ON_DIE to the side lists when
  // announce is set (projectiles and shells end without it), out of the
  // grid, and destruction at once when the kind lingers for 0 frames.
  void EndLife(ATTACK_TYPE attackType, bool announce);
  // The common start of a projectile's or shell's Init: a body without
  // physics at pos facing dest, flying props->_speed per frame, with the
  // fighting-unit fields cleared so that a recycled object looks new.
  // Returns the distance to dest and sets lifeFrame to the frames of flight
  // (0, landing on the first update, for a kind without a positive speed).
  int32_t InitFlight(int32_t id, const d2::Vector& pos, SIDE side, const Props* props, IUnitView* view,
                     const d2::Vector& dest, const Damage* damage, int32_t altitude, int32_t& lifeFrame);
  // Returns the queued commands to their pool without running them.
  void ReleaseCommands();
  // One damage command on every body of mask's layers within radius of pos.
  void SplashDamage(const d2::Vector& pos, int32_t radius, int32_t mask);
  // Room in the splash scratch list for this many bodies.
  static void ReserveScratch(size_t bodies);

 protected:
  // The look angle from the unit to its target. Atan is a search over a
  // table; a standing unit looks at a standing target frame after frame, so
  // the last offset and its angle are kept.
  int32_t LookAtTarget();

  // Damage reaching this unit, as a queued command.
  static void QueueDamage(BaseUnit& unit, const Damage* damage);
  // The burst rhythm shared by the spawners: shot is called for each shot
  // that is due.
  template <typename Shot>
  void BurstAttack(int32_t& fireCount, Shot shot);

 private:
  int32_t _lookDx = 0;
  int32_t _lookDy = 0;
  int32_t _lookAngle = 0;  // Atan(_lookDy, _lookDx)
};

template <typename Shot>
void BaseUnit::BurstAttack(int32_t& fireCount, Shot shot) {
  if (fireCount == _props->_multiFireSize) {
    fireCount = 0;
    SetState(STATE::COOL);
    return;
  }
  if (fireCount != 0 && fireCount > _props->_multiFireSize) return;
  const int32_t wait = fireCount == 0 ? _props->_attackCoolFrame : _props->_multiFireCoolFrame;
  if (GameLogic::Frame() - _lastAttackFrame >= wait) shot();
}

}  // namespace game
