#pragma once
// The contract between the simulation and the presentation: every unit
// reports each visible change to its own IUnitView, which the view factory
// hands out when the unit is created. The simulation calls views only from
// GameLogic::CreateUnit, GameLogic::Update and (OnSetState) GameLogic::Start.
//
// Positions are in hundredths, angles in hundredths of a degree, heights in
// hundredths. A view may keep the unit pointer and the position reference it
// receives in OnInit (the position is updated in place as the unit moves)
// until OnDestroyUnit, the last call it receives from that unit; the unit
// object may afterwards be reused with another view.

#include <cstdint>

#include "core/vector.h"
#include "game/enums.h"

namespace game {

class BaseUnit;

// BaseUnit::STATE. Declared here so that the view contract does not need the
// whole unit class.
enum class STATE : int32_t {
  NONE = 0,
  MOVE = 1,
  STOP = 2,
  ATTACK = 3,
  ATTACK2 = 4,
  COOL = 5,
  DEAD = 6,
  DESTROY = 7,
};

class IUnitView {
 public:
  virtual ~IUnitView() = default;

  // Once, while the unit is created, before its first state is set.
  virtual void OnInit(BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) = 0;
  // After every movement step (for a shell, with the height of its arc).
  virtual void OnMove(const d2::Vector& pos, int altitude) = 0;
  // On every frame in which the unit stands.
  virtual void OnStop(const d2::Vector& pos) = 0;
  // After every turn of the body or the turret.
  virtual void OnRotate(int rotation, int turretRotation) = 0;
  // When the unit fires: fireAngle is always 0, fireCount the index of the
  // shot within its burst. A shell calls it at most once, with all zeros.
  virtual void OnAttack(int rotation, int turretRotation, int fireAngle, int fireCount) = 0;
  // With the weapon class of the killing hit; projectiles and shells report N.
  virtual void OnDie(ATTACK_TYPE attackType) = 0;
  // The last call the view receives from this unit.
  virtual void OnDestroyUnit() = 0;
  // A projectile reached its end point; target is null when it hit nothing,
  // and hitHeight is then 0.
  virtual void OnExplode(BaseUnit* target, const d2::Vector& hitPos, int hitHeight) = 0;
  virtual void OnHit(int hp, int curHp, int damage, bool critical) = 0;
  // Whenever the state changes to a different value.
  virtual void OnSetState(STATE state) = 0;
};

class IUnitViewFactory {
 public:
  virtual ~IUnitViewFactory() = default;
  // A view for a new unit of that kind. The factory owns the views it hands
  // out; a factory that returns null gets the shared NullUnitView instead.
  virtual IUnitView* OnCreate(UID uid) = 0;
};

// A view that ignores every call: for headless battles and benchmarks. It
// keeps no state, so one instance may serve every unit of every thread.
class NullUnitView final : public IUnitView {
 public:
  static NullUnitView& Instance();

  void OnInit(BaseUnit*, const d2::Vector&, int, int) override {}
  void OnMove(const d2::Vector&, int) override {}
  void OnStop(const d2::Vector&) override {}
  void OnRotate(int, int) override {}
  void OnAttack(int, int, int, int) override {}
  void OnDie(ATTACK_TYPE) override {}
  void OnDestroyUnit() override {}
  void OnExplode(BaseUnit*, const d2::Vector&, int) override {}
  void OnHit(int, int, int, bool) override {}
  void OnSetState(STATE) override {}
};

class NullUnitViewFactory final : public IUnitViewFactory {
 public:
  IUnitView* OnCreate(UID) override { return &NullUnitView::Instance(); }
};

}  // namespace game
