#pragma once
// Direct fire: the projectile a firing unit spawns, and its flight record.
//
// The firing unit decides at the moment of the shot which enemy (if any) the
// projectile will hit and where it ends. The projectile then flies there in a
// straight line at its muzzle speed, without physics (it is never found by a
// query and never collides), and on arrival queues the damage on the hit unit
// if that unit still lives.

#include <cstdint>

#include "game/base_unit.h"

namespace game {

class ProjectileProps : public Props {
 public:
  const Damage* _damageObj = nullptr;  // the firer's
  BaseUnit* _target = nullptr;         // the unit the projectile will hit, or null
  int32_t _targetId = -1;
  d2::Vector _dest;  // end point
  bool _immediate = false;  // arrive on the first update

  // Copies the record of uid (which must exist), then sets the flight.
  void Init(UID uid, const Damage* damageObj, int32_t speed, BaseUnit* target, const d2::Vector& hitPos,
            int32_t firePosHeight, bool immediate);
};

class ProjectileUnit final : public BaseUnit {
 public:
  d2::Vector _dest;
  int32_t _lifeFrame = 0;  // frames left
  bool _immediate = false;

  static ProjectileUnit* Create();

  // props must be a ProjectileProps; the projectile owns it until destroyed.
  void Init(int32_t id, const d2::Vector& pos, SIDE side, const Props* props, IUnitView* view) override;
  void OnInitEnd() override { SetState(STATE::MOVE); }
  void OnMove() override;
  void Explode();
  void Die(ATTACK_TYPE attackType) override;
  void DestroyUnit() override;

 private:
  ProjectileProps* _flight = nullptr;
};

}  // namespace game
